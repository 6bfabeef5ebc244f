// Engines side by side in one process: each object is bound to the engine it joined, so its
// delayed calls, routines, new objects, clocks and services stay in that engine whichever engine
// was made last or is stepped first.
#include "platform/core/Core.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace sh::test {
namespace {

// A per-engine service as the rooms make them: found or installed through its engine.
struct Tally {
    int starts = 0;
    static Tally& Of(Engine& engine) {
        if (Tally* t = engine.Get<Tally>()) return *t;
        return *engine.Install(std::make_shared<Tally>());
    }
};

// Does in Start everything a game component reaches its engine for.
class Settler : public Component {
    SH_COMPONENT(Settler, Component)

    int pings = 0;
    int routineSteps = 0;
    int64_t frameAtStart = -1;
    Ref<GameObject> made;
    Ref<Settler> found;

    void Start() override {
        Invoke("Ping", 1);
        StartCoroutine(Steps());
        made = GameObject::Create(engine(), "MadeInStart");
        found = engine().FindObjectOfType<Settler>();
        frameAtStart = Time::frameCount(engine());
        ++Tally::Of(engine()).starts;
    }
    void Ping() { ++pings; }
    Routine Steps() {
        co_await NextFrame();
        ++routineSteps;
    }
};
SH_REFLECT(Settler, "TestSettler") {
    r.Method("Ping", &Settler::Ping);
}

std::unique_ptr<Engine> QuietEngine() {
    auto e = std::make_unique<Engine>();
    e->logger().SetEcho(false);
    e->logger().StartCapture();
    return e;
}

int CountNamed(const Engine& engine, const std::string& name) {
    int n = 0;
    for (const auto& r : engine.roots()) n += r->name() == name;
    return n;
}

TEST(EnginesApart, AnOlderEngineSteppedAfterANewerOneKeepsItsOwnWork) {
    auto older = QuietEngine();
    Settler* olderSettler = older->CreateObject("Old")->AddComponent<Settler>();
    auto newer = QuietEngine();
    Settler* newerSettler = newer->CreateObject("New")->AddComponent<Settler>();
    newer->RunFrames(3);  // the newer clock runs ahead, so a wrong clock shows
    ASSERT_EQ(newer->PendingInvokeCount(), 1u);
    ASSERT_EQ(newer->RoutineCount(), 0u);
    const GameObject* newerMade = newerSettler->made.Get();
    ASSERT_NE(newerMade, nullptr);

    // The older engine's Start runs now, while the newer engine is the newest.
    older->Frame();
    EXPECT_EQ(olderSettler->frameAtStart, 1);
    EXPECT_EQ(older->PendingInvokeCount(), 1u);
    EXPECT_EQ(newer->PendingInvokeCount(), 1u) << "only the newer engine's own";
    EXPECT_EQ(older->RoutineCount(), 1u);
    EXPECT_EQ(newer->RoutineCount(), 0u);
    EXPECT_EQ(CountNamed(*older, "MadeInStart"), 1);
    EXPECT_EQ(CountNamed(*newer, "MadeInStart"), 1) << "only the newer engine's own";
    ASSERT_NE(olderSettler->made.Get(), nullptr);
    EXPECT_EQ(olderSettler->made->engine(), older.get());
    EXPECT_EQ(olderSettler->found.Get(), olderSettler);
    EXPECT_EQ(Tally::Of(*older).starts, 1);
    EXPECT_EQ(Tally::Of(*newer).starts, 1);

    // Each engine's frames run its own work and nothing of the other's.
    newer->Frame();
    EXPECT_EQ(olderSettler->routineSteps, 0);
    older->Frame();
    EXPECT_EQ(olderSettler->routineSteps, 1);
    older->RunFor(1.0);
    EXPECT_EQ(olderSettler->pings, 1);
    EXPECT_EQ(newerSettler->pings, 0) << "the newer engine has not run a second yet";
    EXPECT_EQ(newer->PendingInvokeCount(), 1u);
    EXPECT_EQ(newerSettler->made.Get(), newerMade);
}

// Every way an object joins an engine binds it (and all below it) to that engine, so its
// component's delayed calls are kept there even while another engine is the newest.
TEST(EnginesApart, EveryWayOfJoiningBindsTheObjectToItsEngine) {
    struct Case {
        const char* name;
        std::function<GameObject*(Engine&)> join;  // returns the object carrying the settler
    };
    const Case cases[] = {
        {"a root made by the engine", [](Engine& e) { return e.CreateObject("Root"); }},
        {"a child made under a root",
         [](Engine& e) { return e.CreateObject("Child", e.CreateObject("Parent")->transform()); }},
        {"made through the object factory",
         [](Engine& e) { return GameObject::Create(e, "Made"); }},
        {"a tree built apart, then added as a root",
         [](Engine& e) {
             auto tree = std::make_unique<GameObject>("Tree");
             GameObject* root = e.AddRoot(std::move(tree));
             return GameObject::Create(e, "Leaf", root->transform());
         }},
        {"a scene's objects, added together",
         [](Engine& e) {
             BuiltScene built =
                 SceneLoader(e.assets())
                     .Build(Json::parse(
                                R"({"objects":[{"name":"Hall","children":[{"name":"Lamp"}]}]})"),
                            "case.json");
             e.AddRoots(std::move(built.roots));
             return e.FindObject("Hall/Lamp");
         }},
        {"a copy of an object, as a root",
         [](Engine& e) { return e.Instantiate(*e.CreateObject("Original")); }},
        {"a copy of an object, under a parent",
         [](Engine& e) {
             GameObject* parent = e.CreateObject("Shelf");
             return e.Instantiate(*e.CreateObject("Original"), parent->transform());
         }},
        {"moved from the top into another object",
         [](Engine& e) {
             GameObject* moved = e.CreateObject("Moved");
             moved->transform()->SetParent(e.CreateObject("Box")->transform());
             return moved;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto older = QuietEngine();
        auto newer = QuietEngine();
        GameObject* o = c.join(*older);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->engine(), older.get());
        Settler* s = o->AddComponent<Settler>();
        older->Frame();
        EXPECT_EQ(older->PendingInvokeCount(), 1u);
        EXPECT_EQ(newer->PendingInvokeCount(), 0u);
        older->RunFor(1.0);
        EXPECT_EQ(s->pings, 1);
    }
}

// An object cannot be carried into another engine's tree: the move is refused with a line that
// names both objects, and each stays where it was.
TEST(EnginesApart, AParentInAnotherEngineIsRefused) {
    auto older = QuietEngine();
    auto newer = QuietEngine();
    GameObject* lamp = older->CreateObject("Lamp");
    GameObject* shelf = newer->CreateObject("Shelf");
    lamp->transform()->SetParent(shelf->transform());
    EXPECT_EQ(lamp->parent(), nullptr);
    EXPECT_EQ(lamp->engine(), older.get());
    EXPECT_EQ(shelf->childCount(), 0u);
    EXPECT_EQ(CountNamed(*older, "Lamp"), 1);
    int reported = 0;
    for (Engine* e : {older.get(), newer.get()})
        for (const std::string& line : e->logger().CapturedTexts(true))
            reported += line.find("cannot make Lamp a child of Shelf") != std::string::npos;
    EXPECT_EQ(reported, 1);
}

// A component in no engine has nowhere to schedule: it says so and schedules nothing.
TEST(EnginesApart, AComponentInNoEngineReportsItsCallsAndSchedulesNothing) {
    auto engine = QuietEngine();
    GameObject loose("Loose");
    auto* s = loose.AddComponent<Settler>();
    EXPECT_EQ(loose.engine(), nullptr);
    EXPECT_FALSE(s->Invoke("Ping", 1));
    EXPECT_FALSE(s->StartCoroutine(s->Steps()).id);
    EXPECT_THROW(s->engine(), std::logic_error);
    EXPECT_EQ(engine->PendingInvokeCount(), 0u);
    EXPECT_EQ(engine->RoutineCount(), 0u);
    int reported = 0;
    for (const std::string& line : engine->logger().CapturedTexts(true))
        reported += line.find("Loose:TestSettler: it is in no engine") != std::string::npos;
    EXPECT_EQ(reported, 2);
}

}  // namespace
}  // namespace sh::test
