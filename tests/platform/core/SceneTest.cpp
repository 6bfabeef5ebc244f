/*
 * Feeds scene JSON to the loader and the scene manager, then checks what was built against what
 * was reported. Some tests hand a document straight to SceneLoader and read its problem list
 * beside its roots; others write scenes, pieces and a build list into a temporary directory and
 * drive an Engine over them. Files must be on disk before the load that reads them, and log
 * capture must start before the reports being counted are made.
 */
#include "TestComponents.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace sh::test {
namespace {

// One faulty document and the report it must give. objectPath joins names with slashes, as in A/B
// for a child; component is empty when the fault is in the object's own keys, and field is empty
// when the component type itself is unknown. messagePart may occur anywhere in the message.
struct BrokenCase {
    const char* name;
    const char* json;
    const char* objectPath;
    const char* component;
    const char* field;
    const char* messagePart;
};

TEST(SceneFiles, EveryProblemIsReportedAndTheObjectIsMadeWithoutTheBadValue) {
    // Each document holds a single fault, which lets the loop demand exactly one problem.
    // 4294967296 is 2^32, a number of the right kind that 32 bits cannot hold. B/C names no
    // object, while B in the next case exists but lacks the component.
    const BrokenCase cases[] = {
        {"unknown component type",
         R"({"objects":[{"name":"A","components":[{"type":"NoSuchType"}]}]})", "A", "NoSuchType",
         "", "unknown component type"},
        {"unknown field",
         R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","nope":1}]}]})", "A",
         "TestRecorder", "nope", "unknown field"},
        {"wrong kind",
         R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","count":"three"}]}]})",
         "A", "TestRecorder", "count", "expected int32, got text"},
        {"out of range",
         R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","count":4294967296}]}]})",
         "A", "TestRecorder", "count", "out of range"},
        {"dangling reference",
         R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","target":"B/C"}]}]})", "A",
         "TestRecorder", "target", "no object at 'B/C'"},
        {"reference to a missing component",
         R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","peer":"B"}]},{"name":"B"}]})",
         "A", "TestRecorder", "peer", "'B' has no TestRecorder"},
        {"unknown method in a binding",
         R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","onPing":[{"target":"A","component":"TestRecorder","method":"Nope"}]}]}]})",
         "A", "TestRecorder", "onPing[0]", "unknown method TestRecorder.Nope(none)"},
        {"binding argument of the wrong kind",
         R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","onPing":[{"target":"A","component":"TestRecorder","method":"Count","arg":"x"}]}]}]})",
         "A", "TestRecorder", "onPing[0]", "Count(object)"},
        {"bad object key in a child",
         R"({"objects":[{"name":"A","children":[{"name":"B","layer":40}]}]})", "A/B", "", "layer",
         "layer 0..31"},
        {"wrong vector size", R"({"objects":[{"name":"A","position":[1,2]}]})", "A", "", "position",
         "array of 3 numbers"},
    };
    Engine engine;
    engine.logger().SetEcho(false);
    SceneLoader loader(engine.assets());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuiltScene built = loader.Build(Json::parse(c.json), "case.json");
        ASSERT_EQ(built.problems.size(), 1u);
        const SceneProblem& p = built.problems[0];
        EXPECT_EQ(p.file, "case.json");
        EXPECT_EQ(p.objectPath, c.objectPath);
        EXPECT_EQ(p.component, c.component);
        EXPECT_EQ(p.field, c.field);
        EXPECT_NE(p.message.find(c.messagePart), std::string::npos) << p.Format();
        ASSERT_FALSE(built.roots.empty());
        EXPECT_EQ(built.roots[0]->name(), "A");
        // Null when the type was unknown or the document gave no components; the check is then
        // skipped. Otherwise the refused value must leave the members as initialized: count 0,
        // target empty.
        if (auto* r = built.roots[0]->GetComponent<Recorder>()) {
            EXPECT_EQ(r->count, 0);
            EXPECT_FALSE(r->target);
        }
    }
}

TEST(SceneFiles, BrokenJsonNamesThePlaceAndBuildsNothing) {
    TempDir dir;
    const std::string file = dir.Write("scenes/Bad.json", R"({"objects":[{"name":"A",}]})");
    Engine engine(EngineConfig{.assetsDir = dir.path()});
    engine.logger().SetEcho(false);
    BuiltScene built = SceneLoader(engine.assets()).BuildFile(file);
    ASSERT_EQ(built.problems.size(), 1u);
    EXPECT_NE(built.problems[0].message.find("broken JSON"), std::string::npos);
    EXPECT_NE(built.problems[0].message.find("line 1"), std::string::npos)
        << built.problems[0].message;
    EXPECT_TRUE(built.roots.empty());
}

// Puts a two-scene project on disk: index 0 is First, index 1 is Second. SetUp reads the build
// list but loads no scene, so a test that needs a current scene loads one itself. dir is declared
// before engine, so the engine is destroyed before the directory it reads from.
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write(
            "scenes/build.json",
            R"({"scenes":[{"name":"First","file":"First.json"},{"name":"Second","file":"Second.json"}]})");
        dir.Write(
            "scenes/First.json",
            R"({"name":"First","objects":[{"name":"One","components":[{"type":"TestRecorder","label":"1"}]},
                      {"piece":"Widget","name":"Placed","position":[1,2,3]}]})");
        // 3000 objects give the asynchronous load real parsing work. They are named O0 to O2999,
        // so finding O2999 later shows that the last entry was built.
        std::string big = R"({"name":"Second","objects":[)";
        for (int i = 0; i < 3000; ++i)
            big +=
                std::string(i ? "," : "") + R"({"name":"O)" + std::to_string(i) +
                R"(","components":[{"type":"TestRecorder","label":"some text to make the file longer"}]})";
        big += "]}";
        dir.Write("scenes/Second.json", big);
        // Knob is named relative to the piece's root, so it must resolve inside the instance even
        // though First.json names that instance Placed.
        dir.Write(
            "pieces/Widget.json",
            R"({"name":"Widget","components":[{"type":"TestRecorder","target":"Knob"}],"children":[{"name":"Knob"}]})");
        engine = std::make_unique<Engine>(EngineConfig{.assetsDir = dir.path()});
        engine->logger().SetEcho(false);
        ASSERT_TRUE(engine->scenes().LoadBuildList());
    }
    TempDir dir;
    std::unique_ptr<Engine> engine;
};

TEST_F(SceneManagerTest, PiecesResolveTheirOwnReferencesAndTakeOverrides) {
    EXPECT_TRUE(engine->scenes().LoadNow(0).empty());
    GameObject* placed = engine->FindObject("Placed");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->transform()->position(), Vec3(1, 2, 3));
    EXPECT_EQ(placed->GetComponent<Recorder>()->target.Get(), placed->Find("Knob"));
}

TEST_F(SceneManagerTest, SynchronousLoadSwitchesAtTheEndOfTheFrameAndKeepsKeptObjects) {
    engine->scenes().LoadNow(0);
    GameObject* kept = engine->CreateObject("Kept");
    engine->DontDestroyOnLoad(kept);
    // A Ref turns false once its object is destroyed, so it can still be tested after the switch,
    // where a raw pointer would dangle.
    Ref<GameObject> one = engine->FindObject("One");
    ASSERT_TRUE(engine->scenes().LoadScene("Second"));
    EXPECT_TRUE(one) << "the old scene stays until the frame ends";
    engine->Frame();
    EXPECT_FALSE(one);
    EXPECT_EQ(engine->scenes().activeSceneName(), "Second");
    EXPECT_EQ(engine->scenes().activeSceneBuildIndex(), 1);
    EXPECT_TRUE(engine->FindObject("Kept"));
    EXPECT_TRUE(engine->FindObject("O2999"));
    EXPECT_FALSE(engine->scenes().LoadScene("Nope"));
    EXPECT_FALSE(engine->scenes().LoadScene(7));
}

TEST_F(SceneManagerTest, AsynchronousLoadProgressOnlyRisesAndEndsDone) {
    engine->scenes().LoadNow(0);
    auto op = engine->scenes().LoadSceneAsync(1);
    ASSERT_TRUE(op);
    float last = 0;
    // The parse runs on a worker; frames go on meanwhile, bounded by the wall clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Ends on completion or after 30 seconds, so a load that hangs fails the isDone check below
    // instead of blocking the run. The short sleep leaves the worker time between frames.
    while (!op->isDone() && std::chrono::steady_clock::now() < deadline) {
        engine->Frame();
        EXPECT_GE(op->progress(), last);
        last = op->progress();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.f);
    EXPECT_EQ(engine->scenes().activeSceneName(), "Second");
    EXPECT_FALSE(engine->FindObject("One"));
    EXPECT_EQ(engine->scenes().LoadSceneAsync("Nope"), nullptr);
}

// Without threads (the web build) the load steps on the main thread: the frames before the
// switch show its progress moving, and a file that cannot be read ends it with a report.
TEST_F(SceneManagerTest, AMainThreadLoadStepsOnceAFrameAndSwitches) {
    engine->scenes().LoadNow(0);
    engine->scenes().SetLoadsOnMainThread(true);
    auto op = engine->scenes().LoadSceneAsync(1);
    ASSERT_TRUE(op);
    std::vector<float> seen;
    // The name is checked before each frame, so First must still be active going into the frame
    // that switches. Two frames are expected: one leaves progress at 0.6, the next at 1 with the
    // operation done.
    for (int frame = 0; frame < 10 && !op->isDone(); ++frame) {
        EXPECT_EQ(engine->scenes().activeSceneName(), "First");
        engine->Frame();
        seen.push_back(op->progress());
    }
    ASSERT_TRUE(op->isDone()) << "still loading after 10 frames";
    EXPECT_EQ(seen, (std::vector<float>{0.6f, 1.f}));
    EXPECT_EQ(engine->scenes().activeSceneName(), "Second");
    EXPECT_TRUE(engine->FindObject("O2999"));

    // The build list is already loaded, so index 0 still yields an operation and the missing file
    // shows up as frames step it. A failed load also ends as done, with Second left active: isDone
    // alone does not mean the scene changed.
    std::filesystem::remove(dir.path() + "/scenes/First.json");
    auto gone = engine->scenes().LoadSceneAsync(0);
    ASSERT_TRUE(gone);
    engine->logger().StartCapture();
    for (int frame = 0; frame < 3 && !gone->isDone(); ++frame) engine->Frame();
    EXPECT_TRUE(gone->isDone());
    EXPECT_EQ(engine->scenes().activeSceneName(), "Second");
    int reports = 0;
    for (auto& l : engine->logger().CapturedTexts(true))
        reports += l.find("First.json") != std::string::npos;
    EXPECT_EQ(reports, 1) << "the failed load is reported once";
}

TEST_F(SceneManagerTest, CheckAllReportsProblemsOfEveryScene) {
    // Replaces the sound Second.json after the build list was loaded, so CheckAll must see the
    // file as it is now. First and its piece are sound, which leaves exactly one problem.
    dir.Write("scenes/Second.json", R"({"objects":[{"name":"X","components":[{"type":"Nope"}]}]})");
    const auto problems = engine->scenes().CheckAll();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].file.find("Second.json"), std::string::npos);
}

}  // namespace
}  // namespace sh::test

namespace sh::test {
namespace {

// Nested("[", "]", 3) gives [[[]]], and depth 0 gives an empty string. The exact length is
// reserved first: for the children case below, (24 + 2) * 200000 = 5,200,000 characters.
std::string Nested(const std::string& open, const std::string& close, int depth) {
    std::string s;
    s.reserve((open.size() + close.size()) * size_t(depth));
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// json owns its text because the deep documents are joined at run time; a pointer into that
// temporary would dangle. roots counts the top-level objects that must still be built.
struct HostileCase {
    const char* name;
    std::string json;
    const char* messagePart;
    size_t roots;
};

// Hostile files must cost time in proportion to what is built and report, never crash: a file
// nested far deeper than any hierarchy the loader takes is turned down at the depth limit.
TEST(SceneFiles, HostileDocumentsAreReportedWithoutCrashing) {
    constexpr int kDeep = 200000;
    // All four are well-formed, so parsing succeeds and the loader has to cope. The first nests
    // objects and meets the hierarchy limit; the next two put nested arrays where a component or
    // binding belongs. The last lists three objects, of which one must become a root.
    const HostileCase cases[] = {
        {"children nested past the limit",
         R"({"objects":[)" + Nested(R"({"name":"N","children":[)", "]}", kDeep) + "]}",
         "hierarchy deeper than", 1},
        {"a component that is a deep array",
         R"({"objects":[{"name":"A","components":[)" + Nested("[", "]", kDeep) + "]}]}",
         "expected a component", 1},
        {"a binding that is a deep array",
         R"({"objects":[{"name":"A","components":[{"type":"TestRecorder","onPing":[)" +
             Nested("[", "]", kDeep) + "]}]}]}",
         "expected a binding", 1},
        {"null everywhere",
         R"({"name":null,"objects":[null,{"name":null,"tag":null,"layer":null,"active":null,)"
         R"("position":null,"components":[null,{"type":null},{"type":"TestRecorder","count":null,)"
         R"("target":null,"onPing":null,"label":null}],"children":[null]},{"piece":null}]})",
         "expected", 1},
    };
    Engine engine;
    engine.logger().SetEcho(false);
    SceneLoader loader(engine.assets());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json doc = Json::parse(c.json);
        BuiltScene built = loader.Build(doc, "hostile.json");
        EXPECT_EQ(built.roots.size(), c.roots);
        ASSERT_FALSE(built.problems.empty());
        bool named = false;
        // Several problems are allowed here, so one with the expected text is enough, but the
        // length bound applies to each. Without it a report could quote a value 200000 levels
        // deep.
        for (const auto& p : built.problems) {
            named |= p.message.find(c.messagePart) != std::string::npos;
            EXPECT_LT(p.message.size(), 400u) << "a report quotes a bounded excerpt";
        }
        EXPECT_TRUE(named) << built.problems[0].Format();
    }
}

TEST(SceneFiles, BuildListEntriesOfTheWrongShapeAreSkippedWithAReport) {
    TempDir dir;
    // A null file, a numeric file and a null entry are dropped with one report apiece. C has no
    // file key, which is no error: its name supplies C.json.
    dir.Write("scenes/build.json",
              R"({"scenes":[{"name":"A","file":null},{"name":"B","file":7},null,{"name":"C"}]})");
    Engine engine(EngineConfig{.assetsDir = dir.path()});
    engine.logger().SetEcho(false);
    engine.logger().StartCapture();
    EXPECT_TRUE(engine.scenes().LoadBuildList());
    ASSERT_EQ(engine.scenes().buildList().size(), 1u);
    EXPECT_EQ(engine.scenes().buildList()[0].file, "C.json");
    int reports = 0;
    for (auto& l : engine.logger().CapturedTexts(true))
        reports += l.find("build.json") != std::string::npos;
    EXPECT_EQ(reports, 3);
}

TEST(SceneFiles, ACheckOfTheBuildCountsEveryRefusedEntryAsAProblem) {
    TempDir dir;
    // Three entries are refused: a path that climbs out, an absolute path and a file that is not
    // text. C falls back to C.json, which must exist and be sound or CheckAll would add a fourth
    // problem.
    dir.Write("scenes/build.json",
              R"({"scenes":[{"name":"Up","file":"../x.json"},{"name":"Abs","file":"/etc/passwd"},)"
              R"({"name":"B","file":7},{"name":"C"}]})");
    dir.Write("scenes/C.json", R"({"objects":[{"name":"Fine"}]})");
    Engine engine(EngineConfig{.assetsDir = dir.path()});
    engine.logger().SetEcho(false);
    ASSERT_TRUE(engine.scenes().LoadBuildList());
    EXPECT_EQ(engine.scenes().buildList().size(), 1u) << "the usable scene still plays";
    const auto problems = engine.scenes().CheckAll();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].Format().find("build.json: scene 'Up': '../x.json' climbs out with .."),
              std::string::npos)
        << problems[0].Format();
    EXPECT_NE(problems[1].Format().find("'/etc/passwd' is absolute"), std::string::npos)
        << problems[1].Format();
    EXPECT_NE(problems[2].Format().find("has a file that is not text"), std::string::npos)
        << problems[2].Format();
}

TEST_F(SceneManagerTest, AwakeOfAnyObjectSeesTheWholeNewScene) {
    // Early comes first and looks for Late/Child in its Awake, so found is true only if the whole
    // hierarchy existed by then. Waking objects while they are still being built would break this.
    dir.Write(
        "scenes/Second.json",
        R"({"objects":[{"name":"Early","components":[{"type":"TestFinder","lookFor":"Late/Child"}]},
                             {"name":"Late","children":[{"name":"Child"}]}]})");
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous" : "synchronous");
        // Going back to First removes the Early of the previous round, so the one found below
        // comes from the load under test.
        engine->scenes().LoadNow(0);
        if (async) {
            auto op = engine->scenes().LoadSceneAsync(1);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!op->isDone() && std::chrono::steady_clock::now() < deadline) engine->Frame();
        } else {
            engine->scenes().LoadNow(1);
        }
        GameObject* early = engine->FindObject("Early");
        ASSERT_TRUE(early);
        EXPECT_TRUE(early->GetComponent<Finder>()->found);
    }
}

}  // namespace
}  // namespace sh::test
