/*
 * Checks which lifecycle callbacks components get, and in what order, as objects are attached,
 * hidden, shown, moved and destroyed. Trees are built outside an engine, so nothing is called
 * until a case attaches them; Recorder components then write each callback as a line such as
 * "A:Awake" into one log that the fixture owns. The table of cases compares that log whole, so an
 * extra callback fails as surely as a missing one. The tests after it use the fixture's own engine
 * and cover throwing, self-destruction and hiding around a frame.
 */
#include "TestComponents.h"

#include <gtest/gtest.h>

#include <functional>

namespace sh {
// Builds trees outside the engine, as the scene loader does, without any lifecycle call yet.
struct DetachedTreeBuilder {
    // The active state is set before the object has a component or an engine, so the choice itself
    // causes no callback. The caller owns the result.
    static std::unique_ptr<GameObject> Make(const std::string& name, bool active) {
        auto o = std::make_unique<GameObject>(name);
        o->SetActiveSelfForCopy(active);
        o->AdoptComponentForCopy(std::make_unique<test::Recorder>());
        return o;
    }
    static void Adopt(GameObject& parent, std::unique_ptr<GameObject> child) {
        parent.AdoptChild(std::move(child));
    }
};
}  // namespace sh

namespace sh::test {
namespace {

class LifecycleTest : public ::testing::Test {
public:  // the case table drives the fixture from outside
    void SetUp() override {
        engine.logger().SetEcho(false);
        engine.logger().StartCapture();
        // The pointer is shared by all Recorders, so only one fixture can listen at a time.
        Recorder::log = &log;
    }
    // Members are destroyed in reverse order, so log goes before engine. Without this the pointer
    // would dangle while the engine takes down its objects.
    void TearDown() override { Recorder::log = nullptr; }

    GameObject* Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        // Build detached, so activation is the case's own step.
        auto o = DetachedTreeBuilder::Make(name, active);
        // Taken before the move, which leaves o empty. The object then belongs to its parent or,
        // as a root, waits in pending.
        GameObject* raw = o.get();
        if (parent)
            DetachedTreeBuilder::Adopt(*parent, std::move(o));
        else
            pending.push_back(std::move(o));
        return raw;
    }
    // Hands over the first waiting tree and destroys the others, so it needs at least one in
    // pending, and a tree meant to stay detached must be made after this call. Each case leaves
    // pending empty for the next.
    GameObject* Attach(Engine& e) {
        GameObject* root = pending.front().get();
        e.AddRoot(std::move(pending.front()));
        pending.clear();
        return root;
    }
    void Note(const std::string& s) { log.push_back(s); }
    // Returns the events so far and leaves the log empty. Cases also call it just to drop the
    // events of their set-up.
    EventLog Take() {
        EventLog out;
        out.swap(log);
        return out;
    }

    Engine engine;
    EventLog log;
    std::vector<std::unique_ptr<GameObject>> pending;
};

struct LifecycleCase {
    // Gets the engine to use as an argument: the table runs each case on a new one and not on the
    // fixture's.
    const char* name;
    // Builds A (root) with children; returns after attaching.
    std::function<void(LifecycleTest&, Engine&)> act;
    EventLog expected;
};

TEST_F(LifecycleTest, OrderFollowsHierarchyAndActivation) {
    const std::vector<LifecycleCase> cases = {
        {"attach parent and child: created and enabled parent first, started before the first "
         "update",
         [](LifecycleTest& t, Engine& e) {
             GameObject* a = t.Make("A");
             t.Make("B", a);
             t.Attach(e);
             e.Frame();
         },
         {"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable", "A:Start", "B:Start"}},
        {"an inactive child is not created until it is shown",
         [](LifecycleTest& t, Engine& e) {
             GameObject* a = t.Make("A");
             GameObject* b = t.Make("B", a, false);
             t.Attach(e);
             e.Frame();
             // Marks the point in the log, so the expected list also shows that B got nothing
             // while hidden.
             t.Note("--");
             b->SetActive(true);
             e.Frame();
         },
         {"A:Awake", "A:OnEnable", "A:Start", "--", "B:Awake", "B:OnEnable", "B:Start"}},
        {"hiding the parent disables children first; showing again enables without creating",
         [](LifecycleTest& t, Engine& e) {
             GameObject* a = t.Make("A");
             GameObject* b = t.Make("B", a);
             t.Make("C", b);
             t.Attach(e);
             e.Frame();
             t.Take();
             a->SetActive(false);
             // No frame runs between hiding and showing, so both take effect at once. The frame
             // after it must add nothing, as Start has already run.
             a->SetActive(true);
             e.Frame();
         },
         {"C:OnDisable", "B:OnDisable", "A:OnDisable", "A:OnEnable", "B:OnEnable", "C:OnEnable"}},
        {"destroy runs children first and takes effect at the end of the frame",
         [](LifecycleTest& t, Engine& e) {
             GameObject* a = t.Make("A");
             t.Make("B", a);
             t.Attach(e);
             e.Frame();
             t.Take();
             e.Destroy(a);
             // Placed right after Destroy: a callback made by the request itself would land before
             // "queued" and fail the case.
             t.Note("queued");
             e.Frame();
         },
         {"queued", "B:OnDisable", "B:OnDestroy", "A:OnDisable", "A:OnDestroy"}},
        {"a component disabled before the scene starts is created but neither enabled nor started",
         [](LifecycleTest& t, Engine& e) {
             GameObject* a = t.Make("A");
             // Done before attaching. Awake depends on the object being active, while OnEnable and
             // Start wait for the component to be enabled.
             a->GetComponent<Recorder>()->SetEnabled(false);
             t.Attach(e);
             e.Frame();
             t.Note("--");
             a->GetComponent<Recorder>()->SetEnabled(true);
             e.Frame();
         },
         {"A:Awake", "--", "A:OnEnable", "A:Start"}},
        {"hiding an already hidden child's parent disables only the parent",
         [](LifecycleTest& t, Engine& e) {
             GameObject* a = t.Make("A");
             t.Make("B", a, false);
             t.Attach(e);
             e.Frame();
             t.Take();
             a->SetActive(false);
         },
         {"A:OnDisable"}},
        {"a never-shown object is destroyed without callbacks",
         [](LifecycleTest& t, Engine& e) {
             GameObject* a = t.Make("A", nullptr, false);
             t.Attach(e);
             e.Destroy(a);
             e.Frame();
         },
         {}},
        {"moving a child under a hidden parent disables it; back under a shown one enables it",
         [](LifecycleTest& t, Engine& e) {
             GameObject* a = t.Make("A");
             GameObject* b = t.Make("B", a);
             t.Attach(e);
             GameObject* hidden = e.CreateObject("Hidden");
             // Hidden is made without a Recorder, so the log holds B's events alone.
             hidden->SetActive(false);
             e.Frame();
             t.Take();
             b->transform()->SetParent(hidden->transform());
             b->transform()->SetParent(a->transform());
         },
         {"B:OnDisable", "B:OnEnable"}},
        {"moving out of a tree the engine does not hold yet brings the object to life",
         [](LifecycleTest& t, Engine& e) {
             GameObject* x = t.Make("X", t.Make("Detached"));
             GameObject* a = e.CreateObject("A");
             x->transform()->SetParent(a->transform());
             // X has moved to A by now, so only Detached is destroyed. It has a Recorder too, but
             // was never awake and so logs nothing.
             t.pending.clear();
             e.Frame();
         },
         {"X:Awake", "X:OnEnable", "X:Start"}},
        {"moving into a tree the engine does not hold takes the object out of the frame",
         [](LifecycleTest& t, Engine& e) {
             GameObject* y = t.Make("Y");
             t.Attach(e);
             // Made after Attach, which would otherwise have cleared it away with the rest of
             // pending.
             GameObject* detached = t.Make("Detached");
             e.Frame();
             t.Take();
             y->transform()->SetParent(detached->transform());
             // Y belongs to the detached tree and goes with it; OnDisable came from the move, and
             // no OnDestroy is expected.
             t.pending.clear();  // the detached tree goes away without the engine
             e.Frame();
         },
         {"Y:OnDisable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine per case keeps cases independent.
        Engine fresh;
        fresh.logger().SetEcho(false);
        // Drops whatever the previous case's engine may have logged on its way out, after Take had
        // emptied the log.
        log.clear();
        c.act(*this, fresh);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedWithPathAndTheLoopGoesOn) {
    GameObject* a = engine.CreateObject("Parent");
    GameObject* b = engine.CreateObject("Thrower", a->transform());
    auto* bad = b->AddComponent<Recorder>();
    auto* good = engine.CreateObject("Other")->AddComponent<Recorder>();
    bad->throwInUpdate = true;
    engine.RunFrames(3);
    // One update for each of the 3 frames, although the other component throws in every one of
    // them.
    EXPECT_EQ(good->updates, 3);
    bool found = false;
    for (auto& line : engine.logger().CapturedTexts(true))
        found |= line.find("Update of Parent/Thrower:TestRecorder: boom") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(LifecycleTest, SelfDestructionDuringUpdateIsSafe) {
    auto* self = engine.CreateObject("Self")->AddComponent<Recorder>();
    auto* other = engine.CreateObject("Other")->AddComponent<Recorder>();
    self->destroySelfInUpdate = true;
    // The plain pointer is no use after the frame, while a Ref turns false once its target is
    // gone.
    Ref<Recorder> weak = self;
    engine.Frame();
    EXPECT_FALSE(weak);
    engine.RunFrames(2);
    // One update in the frame where Self went, plus two more.
    EXPECT_EQ(other->updates, 3);
    EXPECT_EQ(engine.roots().size(), 1u);
}

TEST_F(LifecycleTest, HierarchyChangesDuringActivationAreApplied) {
    GameObject* a = engine.CreateObject("A");
    a->SetActive(false);
    GameObject* b = engine.CreateObject("B", a->transform());
    b->AddComponent<Recorder>();
    GameObject* c = engine.CreateObject("C", a->transform());
    c->AddComponent<Recorder>();
    Take();
    // Both children get Awake and OnEnable inside this call, but Start waits for the frame. C is
    // hidden before that, so it logs OnDisable and no Start.
    a->SetActive(true);
    // B's Awake may destroy or hide C; here we hide C from within a frame before it updates.
    c->SetActive(false);
    engine.Frame();
    EXPECT_EQ(Take(), (EventLog{"B:Awake", "B:OnEnable", "C:Awake", "C:OnEnable", "C:OnDisable",
                                "B:Start"}));
}

}  // namespace
}  // namespace sh::test
