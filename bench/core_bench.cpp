// Engine core costs: frame dispatch against a plain loop of virtual calls, delayed calls with
// many pending, scene load throughput, unloading many roots, and finding the components of a type
// by the engine's lists against a walk of the tree.
#include "platform/core/Core.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

class Ticker : public sh::Component {
    SH_COMPONENT(Ticker, sh::Component)
    int32_t ticks = 0;
    void Update() override { ++ticks; }
    void Fire() { ++ticks; }
};

// Clutter on every object, and what a search looks for on some.
class Prop : public sh::Component {
    SH_COMPONENT(Prop, sh::Component)
};
class Sought : public sh::Component {
    SH_COMPONENT(Sought, sh::Component)
};

}  // namespace

SH_REFLECT(Ticker, "BenchTicker") {
    r.Field("ticks", &Ticker::ticks);
    r.Method("Fire", &Ticker::Fire);
}
SH_REFLECT(Prop, "BenchProp") {}
SH_REFLECT(Sought, "BenchSought") {}

namespace {

constexpr int kComponents = 10000;

struct World {
    sh::Engine engine;
    std::vector<sh::Component*> all;
    World() {
        engine.logger().SetEcho(false);
        for (int i = 0; i < kComponents; ++i)
            all.push_back(engine.CreateObject("T" + std::to_string(i))->AddComponent<Ticker>());
        engine.Frame();
    }
};

// The engine's frame with 10,000 updating components, per component update.
void BM_FrameDispatch_Engine(benchmark::State& state) {
    World w;
    for (auto _ : state) w.engine.Frame();
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_FrameDispatch_Engine);

// The baseline: the same objects, a plain loop of virtual calls.
void BM_FrameDispatch_PlainVirtualLoop(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        for (sh::Component* c : w.all) c->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_FrameDispatch_PlainVirtualLoop);

// Both of the above on one world, alternating, so the layout of the objects in memory and the
// machine's load are the same for both; reports the ratio engine / plain.
void BM_FrameDispatch_Ratio(benchmark::State& state) {
    World w;
    using Clock = std::chrono::steady_clock;
    double engineNs = 0, plainNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (sh::Component* c : w.all) c->Update();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        w.engine.Frame();
        const auto t2 = Clock::now();
        plainNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        engineNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["engine_ns_per_update"] = engineNs / double(state.iterations()) / kComponents;
    state.counters["plain_ns_per_update"] = plainNs / double(state.iterations()) / kComponents;
    state.counters["ratio"] = engineNs / plainNs;
}
BENCHMARK(BM_FrameDispatch_Ratio);

// A frame in which none of N pending delayed calls is due: should not grow with N.
void BM_DelayedCalls_IdleFrame(benchmark::State& state) {
    sh::Engine engine;
    engine.logger().SetEcho(false);
    auto* t = engine.CreateObject("T")->AddComponent<Ticker>();
    for (int64_t i = 0; i < state.range(0); ++i) t->Invoke("Fire", 1e6f + float(i));
    engine.Frame();
    for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_DelayedCalls_IdleFrame)->Arg(1000)->Arg(10000)->Arg(100000);

// Schedule one call and fire it, per call, with 100,000 others pending.
void BM_DelayedCalls_ScheduleAndFire(benchmark::State& state) {
    sh::Engine engine;
    engine.logger().SetEcho(false);
    auto* t = engine.CreateObject("T")->AddComponent<Ticker>();
    for (int i = 0; i < 100000; ++i) t->Invoke("Fire", 1e6f + float(i));
    engine.Frame();
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) t->Invoke("Fire", 0);
        engine.Frame();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_DelayedCalls_ScheduleAndFire);

// Parse and instantiate a generated 5,000-object scene; items are objects.
void BM_SceneLoad_5000Objects(benchmark::State& state) {
    sh::Json doc;
    doc["name"] = "Generated";
    sh::Json objects = sh::Json::array();
    for (int i = 0; i < 5000; ++i) {
        objects.push_back(
            {{"name", "O" + std::to_string(i)},
             {"position", {i, 0, 0}},
             {"components", sh::Json::array({{{"type", "BenchTicker"}, {"ticks", i}}})}});
    }
    doc["objects"] = objects;
    const std::string text = doc.dump();
    sh::Engine engine;
    engine.logger().SetEcho(false);
    for (auto _ : state) {
        sh::SceneLoader loader(engine.assets());
        auto built = loader.Build(sh::Json::parse(text), "generated.json");
        for (auto& r : built.roots) engine.AddRoot(std::move(r));
        state.PauseTiming();
        engine.DestroySceneObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_SceneLoad_5000Objects)->Unit(benchmark::kMillisecond);

// Unloading N roots, on a scene switch and when the engine goes, against making the same N roots
// in the same run: the ratio stays flat over N while unloading is linear in N.
template <class Teardown>
void RunTeardown(benchmark::State& state, Teardown teardown) {
    using Clock = std::chrono::steady_clock;
    const int64_t n = state.range(0);
    double buildNs = 0, teardownNs = 0;
    for (auto _ : state) {
        auto engine = std::make_unique<sh::Engine>();
        engine->logger().SetEcho(false);
        const auto t0 = Clock::now();
        for (int64_t i = 0; i < n; ++i) engine->CreateObject("O");
        const auto t1 = Clock::now();
        teardown(engine);
        const auto t2 = Clock::now();
        engine.reset();
        buildNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        teardownNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double objects = double(state.iterations()) * double(n);
    state.counters["build_ns_per_root"] = buildNs / objects;
    state.counters["teardown_ns_per_root"] = teardownNs / objects;
    state.counters["ratio"] = teardownNs / buildNs;
}

void BM_Teardown_SceneSwitch(benchmark::State& state) {
    RunTeardown(state, [](std::unique_ptr<sh::Engine>& e) { e->DestroySceneObjects(); });
}
BENCHMARK(BM_Teardown_SceneSwitch)
    ->RangeMultiplier(4)
    ->Range(5000, 320000)
    ->Unit(benchmark::kMillisecond);

void BM_Teardown_EngineEnd(benchmark::State& state) {
    RunTeardown(state, [](std::unique_ptr<sh::Engine>& e) { e.reset(); });
}
BENCHMARK(BM_Teardown_EngineEnd)
    ->RangeMultiplier(4)
    ->Range(5000, 320000)
    ->Unit(benchmark::kMillisecond);

// Every root destroyed in one frame, as a level clearing its props does.
void BM_Teardown_DestroyAllInOneFrame(benchmark::State& state) {
    RunTeardown(state, [](std::unique_ptr<sh::Engine>& e) {
        std::vector<sh::GameObject*> all;
        for (auto& r : e->roots()) all.push_back(r.get());
        for (sh::GameObject* o : all) e->Destroy(o);
        e->Frame();
    });
}
BENCHMARK(BM_Teardown_DestroyAllInOneFrame)
    ->RangeMultiplier(4)
    ->Range(5000, 320000)
    ->Unit(benchmark::kMillisecond);

// 10,000 objects as a house has them (100 rooms of 9 pieces of 10 parts each), every one with a
// prop, every tenth with the 1,000 components sought.
struct House {
    sh::Engine engine;
    std::vector<sh::GameObject*> pieces;
    House() {
        engine.logger().SetEcho(false);
        int made = 0;
        auto make = [&](const std::string& name, sh::GameObject* parent) {
            sh::GameObject* o = engine.CreateObject(name, parent ? parent->transform() : nullptr);
            o->AddComponent<Prop>();
            if (made++ % 10 == 0) o->AddComponent<Sought>();
            return o;
        };
        for (int room = 0; room < 100; ++room) {
            sh::GameObject* r = make("Room", nullptr);
            for (int piece = 0; piece < 9; ++piece) {
                sh::GameObject* p = make("Piece", r);
                pieces.push_back(p);
                for (int part = 0; part < 10; ++part) make("Part", p);
            }
        }
    }
};

void WalkFor(const sh::GameObject& o, std::vector<Sought*>& out) {
    if (!o.activeInHierarchy()) return;
    for (Sought* s : o.GetComponents<Sought>()) out.push_back(s);
    for (const auto& child : o.children()) WalkFor(*child, out);
}

// Finding the 1,000 by the engine's lists and by a walk of the tree, alternating on one house;
// with `reshaped`, a piece moves after its siblings before each search, so the lists are
// numbered and sorted again every time (their worst case).
void RunFind(benchmark::State& state, bool reshaped) {
    House h;
    using Clock = std::chrono::steady_clock;
    double indexNs = 0, walkNs = 0;
    size_t found = 0, walked = 0, turn = 0;
    for (auto _ : state) {
        if (reshaped) h.pieces[turn++ % h.pieces.size()]->transform()->SetAsLastSibling();
        const auto t0 = Clock::now();
        std::vector<Sought*> byIndex = h.engine.FindComponents<Sought>();
        benchmark::DoNotOptimize(byIndex.data());
        const auto t1 = Clock::now();
        std::vector<Sought*> byWalk;
        for (const auto& root : h.engine.roots()) WalkFor(*root, byWalk);
        benchmark::DoNotOptimize(byWalk.data());
        const auto t2 = Clock::now();
        indexNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        walkNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        found = byIndex.size();
        walked = byWalk.size();
        if (byIndex != byWalk) state.SkipWithError("the lists and the walk disagree");
    }
    state.counters["found"] = double(found);
    state.counters["walked"] = double(walked);
    state.counters["index_us_per_find"] = indexNs / double(state.iterations()) / 1000;
    state.counters["walk_us_per_find"] = walkNs / double(state.iterations()) / 1000;
    state.counters["ratio"] = indexNs / walkNs;
}

void BM_FindComponents_IndexAgainstWalk(benchmark::State& state) {
    RunFind(state, false);
}
BENCHMARK(BM_FindComponents_IndexAgainstWalk);

void BM_FindComponents_IndexAgainstWalk_Reshaped(benchmark::State& state) {
    RunFind(state, true);
}
BENCHMARK(BM_FindComponents_IndexAgainstWalk_Reshaped);

}  // namespace

BENCHMARK_MAIN();
