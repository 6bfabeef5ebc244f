/*
 * Takes one component through its life in a running engine, then builds a scene from JSON, as a
 * quick proof that reflection, timing, routines and scene loading work together. Probe writes its
 * hooks and calls into a list owned by the test, and that list is compared as a whole, so order
 * counts as much as content. The same reflected type then serves the loader, which finds it by its
 * registered name.
 */
#include <gtest/gtest.h>

#include "platform/core/Core.h"

using namespace sh;

namespace {
struct Rec {
    SH_RECORD(Rec)
    std::string a = "x";
    int32_t n = 0;
};
class Probe : public Component {
    SH_COMPONENT(Probe, Component)
    int32_t count = 0;
    Ref<GameObject> other;
    std::vector<Rec> recs;
    std::vector<std::string>* log = nullptr;
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { ++count; }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Ping() { Note("Ping"); }
    Routine Wait() {
        co_await WaitForSeconds(0.5);
        Note("Waited");
    }
    void Note(const std::string& s) {
        // With a null log nothing is written, which the Probe built by the loader relies on, as
        // its log is not set.
        if (log) log->push_back(name() + ":" + s);
    }
};
}  // namespace

SH_REFLECT_RECORD(Rec) {
    r.Field("a", &Rec::a);
    r.Field("n", &Rec::n);
}
SH_REFLECT(Probe, "SmokeProbe") {
    r.Field("count", &Probe::count);
    r.Field("other", &Probe::other);
    r.Field("recs", &Probe::recs);
    r.Method("Ping", &Probe::Ping);
    r.Method("Wait", &Probe::Wait);
}

TEST(Smoke, LifecycleInvokeRoutineAndScene) {
    Engine engine;
    engine.logger().SetEcho(false);
    std::vector<std::string> log;
    GameObject* a = GameObject::Create("A");
    auto* p = a->AddComponent<Probe>();
    p->log = &log;
    p->Invoke("Ping", 0.1f);
    p->StartCoroutine("Wait");
    engine.RunFor(1.0);
    EXPECT_GT(p->count, 50);
    a->SetActive(false);
    engine.Destroy(a);
    engine.Frame();
    // Awake and OnEnable are absent because they ran before the log was attached. Ping is due at
    // 0.1 s and Waited at 0.5 s, hence their order, and OnDisable appears once although the object
    // is first hidden and then destroyed.
    std::vector<std::string> want{"A:Start", "A:Ping", "A:Waited", "A:OnDisable", "A:OnDestroy"};
    EXPECT_EQ(log, want);

    SceneLoader loader(engine.assets());
    auto built = loader.Build(Json::parse(R"({"name":"t","objects":[
        {"name":"X","components":[{"type":"SmokeProbe","other":"Y/Z","recs":[{"a":"q","n":3}],"bogus":1}]},
        {"name":"Y","children":[{"name":"Z"}]}]})"), "t.json");
    ASSERT_EQ(built.problems.size(), 1u) << built.problems[0].Format();
    EXPECT_EQ(built.problems[0].field, "bogus");
    for (auto& r : built.roots) engine.AddRoot(std::move(r));
    auto* x = engine.FindObject("X")->GetComponent<Probe>();
    ASSERT_TRUE(x);
    // X is listed before Y in the JSON, so this path points forward and must still resolve to Y's
    // child.
    EXPECT_EQ(x->other.Get(), engine.FindObject("Y/Z"));
    EXPECT_EQ(x->recs.at(0).n, 3);
    GameObject* copy = engine.Instantiate(*engine.FindObject("Y"));
    EXPECT_EQ(copy->childCount(), 1u);
}
