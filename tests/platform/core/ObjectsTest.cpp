/*
 * Checks the engine's object model through live engines: handles that outlast their targets, deep
 * copies, parenting and world poses, messages by name, work posted from other threads, and the
 * order of unloading and teardown. Most tests share a fixture with an engine of its own for each
 * test, while the unloading and teardown tests build theirs inside the body so that they can end
 * it and then read what was logged. Components and services report through an EventLog that the
 * test owns, so the log has to outlive the engine. Destroy and Post only queue, and Frame carries
 * the work out; DestroySceneObjects acts at once.
 */
#include "TestComponents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace sh::test {
namespace {

// A new fixture is made for each test, so objects and names do not carry over. Recorder::log is
// static and would, so a test that sets it also clears it.
class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { engine.logger().SetEcho(false); }
    Engine engine;
};

TEST_F(ObjectsTest, ReferencesTestAsNoneAfterDestroyAndAfterUnload) {
    GameObject* kept = engine.CreateObject("Kept");
    engine.DontDestroyOnLoad(kept);
    GameObject* gone = engine.CreateObject("Gone");
    auto* comp = gone->AddComponent<Recorder>();
    // The handles are taken while every target is alive. After the frame below they are what may
    // be tested; the raw pointers gone and comp must not be followed any more.
    Ref<GameObject> refKept = kept, refGone = gone;
    Ref<Recorder> refComp = comp;
    Ref<Transform> refTransform = gone->transform();

    engine.Destroy(gone);
    EXPECT_TRUE(refGone) << "destruction waits for the end of the frame";
    engine.Frame();
    EXPECT_FALSE(refGone);
    EXPECT_FALSE(refComp);
    EXPECT_FALSE(refTransform);

    // A new object in the freed slot must not revive the old handle.
    GameObject* reuse = engine.CreateObject("Reuse");
    EXPECT_FALSE(refGone);
    Ref<GameObject> refReuse = reuse;
    // No frame is needed here: unloading empties the handle to Reuse at once and spares Kept,
    // which was marked with DontDestroyOnLoad.
    engine.DestroySceneObjects();
    EXPECT_FALSE(refReuse);
    EXPECT_TRUE(refKept);
}

// A reference to something inside the copied tree moves to the matching part of the copy, and one
// to something outside stays. Row's target goes from Label to the copy's Label, while Label's own
// target is still Outside.
TEST_F(ObjectsTest, CopiesRemapInternalReferencesAndKeepExternalOnes) {
    GameObject* outside = engine.CreateObject("Outside");
    GameObject* original = engine.CreateObject("Row");
    GameObject* child = engine.CreateObject("Label", original->transform());
    auto* rec = original->AddComponent<Recorder>();
    auto* childRec = child->AddComponent<Recorder>();
    rec->target = child;
    rec->peer = childRec;
    rec->label = "first";
    childRec->target = outside;
    // A binding's target has to be remapped like any other reference, or an event on the copy
    // would call the original's child.
    rec->onPing.bindings.push_back(EventBinding{child, "TestRecorder", "Ping", {}});
    original->transform()->localPosition = Vec3(1, 2, 3);

    GameObject* parent = engine.CreateObject("Container");
    GameObject* copy = engine.Instantiate(*original, parent->transform());
    ASSERT_EQ(copy->childCount(), 1u);
    auto* copyRec = copy->GetComponent<Recorder>();
    GameObject* copyChild = copy->GetChild(0);
    EXPECT_EQ(copyRec->label, "first");
    EXPECT_EQ(copyRec->target.Get(), copyChild);
    EXPECT_EQ(copyRec->peer.Get(), copyChild->GetComponent<Recorder>());
    EXPECT_EQ(copyChild->GetComponent<Recorder>()->target.Get(), outside);
    EXPECT_EQ(copyRec->onPing.bindings.at(0).target.Get(), copyChild);
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_EQ(copy->transform()->localPosition, Vec3(1, 2, 3));
    EXPECT_TRUE(copyRec->isActiveAndEnabled());
}

// The second argument of SetParent picks what survives: true keeps the world place and recomputes
// the local one, false keeps the local place and lets the world one follow the parent.
TEST_F(ObjectsTest, TransformsKeepOrDropTheWorldPlaceWhenReparented) {
    GameObject* a = engine.CreateObject("A");
    a->transform()->localPosition = Vec3(10, 0, 0);
    a->transform()->localRotation = FromEuler(Vec3(0, 90, 0));
    GameObject* b = engine.CreateObject("B");
    b->transform()->localPosition = Vec3(0, 0, 5);

    // A stands at (10, 0, 0), turned 90 degrees about Y, so B's local position has to become (-5,
    // 0, -10) for its world position to stay (0, 0, 5).
    b->transform()->SetParent(a->transform(), true);
    const Vec3 world = b->transform()->position();
    EXPECT_NEAR(world.x, 0, 1e-4);
    EXPECT_NEAR(world.z, 5, 1e-4);

    GameObject* c = engine.CreateObject("C");
    c->transform()->localPosition = Vec3(0, 0, 1);
    c->transform()->SetParent(a->transform(), false);
    const Vec3 cw = c->transform()->position();
    EXPECT_NEAR(cw.x, 11, 1e-4);  // +Z turned by 90 degrees about Y is +X
    EXPECT_EQ(a->Find("C"), c);
    EXPECT_EQ(a->transform()->GetChild(1), c->transform());
    EXPECT_EQ(c->transform()->root(), a->transform());
    EXPECT_EQ(engine.FindObject("A/B"), b);

    // With a null parent C is a root again and is found by its bare name; keeping the world place
    // means x stays 11.
    c->transform()->SetParent(nullptr, true);
    EXPECT_NEAR(c->transform()->position().x, 11, 1e-4);
    EXPECT_EQ(engine.FindObject("C"), c);

    // A cycle is refused.
    a->transform()->SetParent(b->transform());
    // B is already under A, so accepting A under B would leave neither reachable from a root.
    EXPECT_EQ(a->parent(), nullptr);
}

// A pass computes each ancestor once for many descendants; its answers must be the transforms'
// own, to the bit, or a physics sync through it would nudge bodies that never moved.
TEST_F(ObjectsTest, PosePassGivesTheTransformsOwnWorldPoses) {
    // The tree is House, Room, Door, Leaf, with Wall beside Door. Uneven scale above turned
    // children makes the result depend on how the steps are combined, so another order of
    // arithmetic would show.
    GameObject* house = engine.CreateObject("House");
    house->transform()->localPosition = Vec3(3.5f, 0.25f, -7.f);
    house->transform()->localRotation = FromEuler(Vec3(0, 33, 0));
    house->transform()->localScale = Vec3(1.5f, 1.f, 0.75f);
    GameObject* room = GameObject::Create(engine, "Room", house->transform());
    room->transform()->localPosition = Vec3(-2.f, 3.f, 1.25f);
    room->transform()->localRotation = FromEuler(Vec3(5, -20, 2));
    GameObject* door = GameObject::Create(engine, "Door", room->transform());
    door->transform()->localPosition = Vec3(0.4f, 1.1f, 0.f);
    door->transform()->localRotation = FromEuler(Vec3(0, 71, 0));
    GameObject* leaf = GameObject::Create(engine, "Leaf", door->transform());
    leaf->transform()->localPosition = Vec3(0.45f, 0.f, 0.02f);
    GameObject* wall = GameObject::Create(engine, "Wall", room->transform());
    wall->transform()->localPosition = Vec3(0.f, 1.5f, 4.f);

    Transform::PosePass pass;
    // Asked in an order that fills a shared ancestor through one child before the other.
    for (GameObject* o : {leaf, wall, house, door, room, leaf}) {
        SCOPED_TRACE(o->name());
        // The comparison is exact, since a tolerance would hide small drift. Leaf comes first and
        // last, so it is asked for both before and after its ancestors have been needed.
        EXPECT_EQ(pass.Position(*o->transform()), o->transform()->position());
        EXPECT_EQ(pass.Rotation(*o->transform()), o->transform()->rotation());
    }
    // Later passes keep what did not change and see what did, however far up it changed; also
    // when a pass in between never asked about the descendant.
    const std::function<void()> changes[] = {
        [&] { door->transform()->localRotation = FromEuler(Vec3(0, -10, 0)); },
        [&] { house->transform()->localPosition.x += 0.5f; },
        [&] {
            // This pass looks at Room alone after the change. The next one must still notice that
            // Leaf and Wall, which were not asked about, have moved.
            Transform::PosePass only;
            room->transform()->localScale = Vec3(2.f);
            only.Position(*room->transform());
        },
        [&] { wall->transform()->SetParent(door->transform(), false); },
        [] {},
    };
    // The changes pile up, each starting from what the one before left. The last does nothing,
    // which covers a pass over an unchanged tree.
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        Transform::PosePass next;
        for (GameObject* o : {leaf, wall, room}) {
            EXPECT_EQ(next.Position(*o->transform()), o->transform()->position());
            EXPECT_EQ(next.Rotation(*o->transform()), o->transform()->rotation());
        }
    }
}

// Several angle triples can describe one rotation, so the angles that come back are turned into a
// rotation again and not compared as numbers.
TEST_F(ObjectsTest, EulerHelpersRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {30, 45, 0}, {0, 270, 10}, {350, 10, 20}};
    for (const Vec3& e : cases) {
        const Vec3 back = ToEuler(FromEuler(e));
        const Quat a = FromEuler(e), b = FromEuler(back);
        // A unit quaternion and its negative are the same rotation, and the absolute dot product
        // is 1 for both.
        EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-4f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST_F(ObjectsTest, SendMessageCallsTheMethodOnEveryComponentThatHasIt) {
    EventLog log;
    // The pointer is static and the log is local, so it is set back to null at the end of the
    // test.
    Recorder::log = &log;
    GameObject* o = engine.CreateObject("Target");
    o->AddComponent<Recorder>();
    o->AddComponent<Recorder>();
    // Drops whatever was logged while the components were added, so that only the messages are
    // compared.
    log.clear();
    EXPECT_EQ(engine.SendMessage("Target", "Say", "hi"), 2);
    EXPECT_EQ(log, (EventLog{"Target:Say:hi", "Target:Say:hi"}));
    EXPECT_EQ(engine.SendMessage("Nobody", "Say", "hi"), 0);
    log.clear();
    EXPECT_EQ(engine.SendMessage("Target", "Ping", "ignored"), 2)
        << "a method without a parameter is called without the text";
    ASSERT_EQ(log.size(), 2u);
    // Searching backwards from position 0 is a test for a prefix; the text after the @ is left
    // open.
    EXPECT_EQ(log[0].rfind("Target:Ping@", 0), 0u) << log[0];
    EXPECT_EQ(engine.SendMessage("Target", "Count", "3"), 0) << "only text or no argument";
    o->SetActive(false);
    EXPECT_EQ(engine.SendMessage("Target", "Say", "hi"), 0) << "only active objects take messages";
    Recorder::log = nullptr;
}

TEST_F(ObjectsTest, PostedWorkRunsOnTheMainThreadNextFrame) {
    int ran = 0;
    std::thread worker([&] { engine.Post([&] { ++ran; }); });
    // After the join the work is surely queued, so a count of 0 means it is being held for the
    // frame. The join also orders the two threads, which lets ran be a plain int.
    worker.join();
    EXPECT_EQ(ran, 0);
    engine.Frame();
    EXPECT_EQ(ran, 1);
}

// Equal seeds must agree draw for draw. Range(0, 5) can give 0 but not 5, and over 500 draws each
// of the five values should come up about 100 times; the fixed seed keeps the outcome the same on
// each run.
TEST_F(ObjectsTest, SeededRandomIsRepeatableAndCoversTheRange) {
    Random a(42), b(42);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 500; ++i) {
        const int x = a.Range(0, 5);
        EXPECT_EQ(x, b.Range(0, 5));
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 5);
        ++seen[size_t(x)];
    }
    for (int n : seen) EXPECT_GT(n, 0);
    // An empty range gives its lower bound.
    EXPECT_EQ(a.Range(3, 3), 3);
}

// Notes, as it goes, which roots the engine still lists; one of them makes a new root on the way.
class RootsWitness : public Component {
    SH_COMPONENT(RootsWitness, Component)
    static EventLog* log;
    bool spawnOnDestroy = false;
    // The list is noted before the spawn, so Spawned first shows in the next root's entry: "B: K B
    // C", then "C: K C Spawned". A root still finds itself listed during its own OnDestroy.
    void OnDestroy() override {
        std::string seen = name() + ":";
        for (auto& r : engine().roots()) seen += " " + r->name();
        log->push_back(seen);
        if (spawnOnDestroy) engine().CreateObject("Spawned");
    }
};
// OnDestroy writes through this without a null check, so it must point to a living log whenever
// such a component can be destroyed.
EventLog* RootsWitness::log = nullptr;
SH_REFLECT(RootsWitness, "TestRootsWitness") {}

// Joins the names in list order, so that one string comparison checks both which roots are left
// and their order.
std::string RootNames(const Engine& engine) {
    std::string out;
    for (auto& r : engine.roots()) out += (out.empty() ? "" : " ") + r->name();
    return out;
}

// Unloading takes each root out without searching the list for it; the list must stay in order
// at every step, with the right places for later moves.
TEST(RootList, StaysInOrderWhileRootsAreUnloaded) {
    struct Case {
        const char* name;
        // Takes the owning pointer by reference so that a case can end the engine itself; the
        // checks on the remaining roots are then skipped.
        std::function<void(std::unique_ptr<Engine>&)> unload;
        EventLog seen;
        std::string left;
    };
    // Each case starts from A K B C, and only B spawns. Spawned survives the scene switch that
    // made it; in the second case B is not destroyed, so nothing is spawned; when the engine ends,
    // K's entry does not list the newcomer.
    const std::vector<Case> cases = {
        {"scene switch, front to back, keeping K",
         [](std::unique_ptr<Engine>& e) { e->DestroySceneObjects(); },
         {"A: A K B C", "B: K B C", "C: K C Spawned"},
         "K Spawned"},
        {"destroyed in one frame, in the order asked",
         [](std::unique_ptr<Engine>& e) {
             e->Destroy(e->FindObject("C"));
             e->Destroy(e->FindObject("A"));
             e->Frame();
         },
         {"C: A K B C", "A: A K B"},
         "K B"},
        {"the engine ends, newest first",
         [](std::unique_ptr<Engine>& e) { e.reset(); },
         {"C: A K B C", "B: A K B", "K: A K", "A: A"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog log;
        RootsWitness::log = &log;
        auto engine = std::make_unique<Engine>();
        engine->logger().SetEcho(false);
        for (const char* name : {"A", "K", "B", "C"})
            engine->CreateObject(name)->AddComponent<RootsWitness>()->spawnOnDestroy =
                std::string(name) == "B";
        engine->DontDestroyOnLoad(engine->FindObject("K"));
        engine->Frame();
        c.unload(engine);
        // Compared before the final reset, because the roots still left add entries of their own
        // when they go.
        EXPECT_EQ(log, c.seen);
        if (engine) {
            EXPECT_EQ(RootNames(*engine), c.left);
            // The roots left must still know their places: move the first under the last and
            // back to the top.
            GameObject* first = engine->roots().front().get();
            GameObject* last = engine->roots().back().get();
            first->transform()->SetParent(last->transform());
            EXPECT_EQ(RootNames(*engine), last->name());
            first->transform()->SetParent(nullptr);
            // A root that returns joins the end of the list, not its old place: "K Spawned"
            // becomes "Spawned K".
            EXPECT_EQ(RootNames(*engine), std::string(last->name()) + " " + first->name());
        }
        // The engine goes first, while the static pointer and the log are still good for the last
        // OnDestroy calls.
        engine.reset();
        RootsWitness::log = nullptr;
    }
}

}  // namespace
}  // namespace sh::test

namespace sh::test {
namespace {

// Services are torn down after every object, newest first, while the engine's parts still
// stand: a later service may lean on an earlier one (or on the scenes) when it goes.
// Constructors of their own: clang 14 cannot make_shared an aggregate from a parenthesised list.
struct EarlierService {
    explicit EarlierService(EventLog* l) : log(l) {}
    EventLog* log;
    ~EarlierService() { log->push_back("earlier gone"); }
};
// Its destructor looks up another service and the active scene, so it shows whether both can still
// be used at that moment.
struct LaterService {
    explicit LaterService(EventLog* l) : log(l) {}
    EventLog* log;
    ~LaterService() {
        // Engine::Current must still name the engine that is being torn down here.
        Engine& e = Engine::Current();
        log->push_back(std::string("later gone; earlier ") +
                       (e.Get<EarlierService>() ? "alive" : "gone") + "; scene '" +
                       e.scenes().activeSceneName() + "'");
    }
};
class ServiceUser : public Component {
    SH_COMPONENT(ServiceUser, Component)
    EventLog* log = nullptr;
    // Objects may use services up to their last call, so the later service has to be there still.
    void OnDestroy() override {
        log->push_back(std::string("object gone; later ") +
                       (engine().Get<LaterService>() ? "alive" : "gone"));
    }
};
SH_REFLECT(ServiceUser, "TestServiceUser") {}

TEST(EngineTeardown, ObjectsThenServicesNewestFirst) {
    EventLog log;
    {
        Engine engine;
        engine.logger().SetEcho(false);
        // The test keeps no shared_ptr of its own, so each destructor runs when the engine lets go
        // of the service. The order of these two calls decides the order of teardown.
        engine.Install(std::make_shared<EarlierService>(&log));
        engine.Install(std::make_shared<LaterService>(&log));
        engine.CreateObject("User")->AddComponent<ServiceUser>()->log = &log;
        engine.Frame();
    }
    EXPECT_EQ(log, (EventLog{"object gone; later alive", "later gone; earlier alive; scene ''",
                             "earlier gone"}));
}

}  // namespace
}  // namespace sh::test
