// Content files written to break the loaders: too deep, numbers out of range, pieces that place
// themselves or multiply, FIFOs where files belong, paths that climb out of the assets folder.
// Each is a report naming the file and the fault; none crashes, hangs or throws.
#include "platform/anim/AnimationClip.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Core.h"
#include "platform/core/JsonFile.h"
#include "support/HostileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace sh::test {
namespace {

// Joins all problems into one text, so a test can look for a message without knowing which problem
// carries it, and can print everything when it is missing.
std::string AllMessages(const BuiltScene& built) {
    std::string all;
    for (const SceneProblem& p : built.problems) all += p.Format() + "\n";
    return all;
}

TEST(HostileFiles, SceneFilesAreReportedNotFatal) {
    struct Case {
        const char* label;
        std::string json;
        const char* messagePart;
    };
    // The first two differ in where the depth lies: in the scene itself, or inside an argument
    // that a component would keep. 1e999 is well-formed JSON but far above the largest double,
    // about 1.8e308. For the trailing text only the line is fixed; the column is left open.
    const Case cases[] = {
        {"nested 100 000 deep", R"({"objects":)" + NestedArrays(100000) + "}",
         "nested deeper than"},
        {"binding argument nested 100 000 deep",
         R"({"objects":[{"name":"A","components":[{"type":"Button","onClick":[{"target":"A",)"
         R"("component":"Button","method":"x","arg":)" +
             NestedArrays(100000) + "}]}]}]}",
         "nested deeper than"},
        {"number beyond double range", R"({"objects":[{"name":"A","position":[1e999,0,0]}]})",
         "number overflow"},
        {"trailing text", R"({"objects":[]} ,)", "line 1, column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string file = dir.Write("scenes/Bad.json", c.json);
        Engine engine(EngineConfig{.assetsDir = dir.path()});
        engine.logger().SetEcho(false);
        BuiltScene built = SceneLoader(engine.assets()).BuildFile(file);
        ASSERT_FALSE(built.problems.empty());
        EXPECT_EQ(built.problems[0].file, file);
        EXPECT_NE(AllMessages(built).find(c.messagePart), std::string::npos) << AllMessages(built);
        // A file that cannot be parsed must yield no objects at all, not the part read before the
        // fault.
        EXPECT_TRUE(built.roots.empty());
    }
}

TEST(HostileFiles, PiecesThatPlaceThemselvesOrMultiplyAreRefused) {
    TempDir dir;
    // Self is the shortest loop, and Ping and Pong need two steps to close one, so a check of a
    // piece against its direct parent alone would miss them.
    dir.Write("pieces/Self.json", R"({"name":"S","children":[{"piece":"Self"}]})");
    dir.Write("pieces/Ping.json", R"({"name":"P","children":[{"piece":"Pong"}]})");
    dir.Write("pieces/Pong.json", R"({"name":"Q","children":[{"piece":"Ping"}]})");
    // Each level places the next one twice: 2^40 objects if nothing stops it.
    for (int i = 0; i < 40; ++i) {
        // Twice0 places Twice1 two times, and so on up to Twice39, which places the leaf Twice40.
        // No piece repeats along a chain, so a check for loops cannot stop this; only a count of
        // objects can.
        dir.Write("pieces/Twice" + std::to_string(i) + ".json",
                  R"({"name":"T","children":[{"piece":"Twice)" + std::to_string(i + 1) +
                      R"("},{"piece":"Twice)" + std::to_string(i + 1) + R"("}]})");
    }
    dir.Write("pieces/Twice40.json", R"({"name":"Leaf"})");
    struct Case {
        const char* piece;
        const char* messagePart;
    };
    // The chain in a message runs from the piece first placed to the one that repeats. The last
    // case names a file that does exist, so its refusal is about the path and not about a missing
    // piece.
    const Case cases[] = {
        {"Self", "piece 'Self' places itself: Self -> Self"},
        {"Ping", "piece 'Ping' places itself: Ping -> Pong -> Ping"},
        {"Twice0", "more than 5000 objects"},
        {"../pieces/Self", "climbs out with .."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        Engine engine(EngineConfig{.assetsDir = dir.path()});
        engine.logger().SetEcho(false);
        SceneLoader loader(engine.assets());
        // Low enough to be reached fast: complete down to Twice11 the tree has 4095 objects, and
        // with Twice12 it would have 8191.
        loader.SetObjectLimit(5000);
        const Json doc = Json::parse(R"({"objects":[{"piece":")" + std::string(c.piece) + "\"}]}");
        BuiltScene built = loader.Build(doc, "case.json");
        EXPECT_NE(AllMessages(built).find(c.messagePart), std::string::npos) << AllMessages(built);
    }
}

TEST(HostileFiles, FifoWhereAFileBelongsIsRefusedWithoutBlocking) {
    TempDir dir;
    const std::string fifo = dir.File("scenes.fifo");
    // Mode 0644 lets the owner read it, so a refusal cannot come from missing permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    Json doc;
    std::string error;
    EXPECT_FALSE(ReadJsonFile(fifo, doc, error));  // a plain open() would wait for a writer
    EXPECT_EQ(error, "not a regular file");
}

// Every kind of asset is read through the one reader: a FIFO, a link to an endless device, a
// file past the kind's cap and a path out of the folder are each refused, at once.
TEST(HostileFiles, EveryAssetKindRefusesWhatIsNotARegularFileInsideTheFolderWithinItsCap) {
    TempDir dir;
    Engine engine(EngineConfig{.assetsDir = dir.path()});
    engine.logger().SetEcho(false);
    Audio::Install(engine);
    InstallAnimationClips(engine);
    // Hides the asset type behind a plain function, so that four types with different caps fit in
    // one table.
    struct Kind {
        const char* label;
        std::function<bool(const std::string&, std::string&)> load;
        size_t cap;
    };
    // The type cannot be deduced from a path, so an empty type_identity value carries it in. The
    // inner function holds the engine by reference, which is sound as the engine outlives the
    // table.
    auto loader = [&]<class T>(std::type_identity<T>) {
        return [&engine](const std::string& path, std::string& error) {
            return engine.assets().Load<T>(path, error) != nullptr;
        };
    };
    const Kind kinds[] = {
        {"sprite", loader(std::type_identity<Sprite>{}), kMaxPictureFileBytes},
        {"text", loader(std::type_identity<TextAsset>{}), kMaxTextFileBytes},
        {"sound", loader(std::type_identity<AudioClip>{}), kMaxSoundFileBytes},
        {"clip", loader(std::type_identity<AnimationClip>{}), kMaxClipFileBytes},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.label);
        const std::string k = kind.label;
        ASSERT_EQ(::mkfifo(dir.File(k + ".fifo").c_str(), 0644), 0);
        // The link lies inside the folder but leads to a device that never ends, so the check has
        // to look at what the link points to.
        ASSERT_EQ(::symlink("/dev/zero", dir.File(k + ".zero").c_str()), 0);
        dir.Write(k + ".big", "");
        // Stretches the empty file to one byte past the cap without writing the data; truncate
        // needs the file to exist, hence the Write before it.
        ASSERT_EQ(::truncate(dir.File(k + ".big").c_str(), off_t(kind.cap + 1)), 0);
        // The last two paths are refused for their form. The absolute one even leads to the FIFO
        // inside the folder, yet the reason must be the path, so that is judged before the file.
        const struct {
            std::string path;
            const char* reason;
        } cases[] = {
            {k + ".fifo", "not a regular file"},
            {k + ".zero", "not a regular file"},
            {k + ".big", "larger than"},
            {"../" + k + ".fifo", "climbs out with .."},
            {dir.File(k + ".fifo"), "is absolute"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            std::string error;
            EXPECT_FALSE(kind.load(c.path, error));
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

TEST(HostileFiles, BuildListRefusesPathsOutsideTheAssetsAndNamesSyntaxErrors) {
    TempDir dir;
    dir.Write("scenes/Splash.json", R"({"objects":[]})");
    dir.Write("scenes/build.json",
              R"({"scenes":[{"name":"Splash"},{"name":"Up","file":"../../etc/passwd"},)"
              R"({"name":"Abs","file":"/etc/passwd"}]})");
    {
        Engine engine(EngineConfig{.assetsDir = dir.path()});
        engine.logger().SetEcho(false);
        engine.logger().StartCapture();
        // Two refused entries do not fail the load: the list is still good, with Splash alone in
        // it, and the log names each scene left out.
        ASSERT_TRUE(engine.scenes().LoadBuildList());
        EXPECT_EQ(engine.scenes().buildList().size(), 1u);
        std::string log;
        for (const std::string& t : engine.logger().CapturedTexts(true)) log += t + "\n";
        EXPECT_NE(log.find("scene 'Up'"), std::string::npos) << log;
        EXPECT_NE(log.find("scene 'Abs'"), std::string::npos) << log;
    }
    dir.Write("scenes/build.json", "{\"scenes\":[{\"name\":\"Splash\"}],}\n");
    Engine engine(EngineConfig{.assetsDir = dir.path()});
    engine.logger().SetEcho(false);
    EXPECT_FALSE(engine.scenes().LoadBuildList());
    EXPECT_NE(engine.scenes().buildListError().find("broken JSON at line 1"), std::string::npos)
        << engine.scenes().buildListError();
}

}  // namespace
}  // namespace sh::test
