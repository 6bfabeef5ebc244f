// Cost of the physics event pass: one step of a pit with 200 dynamic props, 50 trigger volumes
// and a kinematic paddle stirring the pile, with events against the bare simulation step of the
// same scene. The paired benchmark steps two identical worlds side by side, so both figures come
// from the same moments of the same run; its overhead_pct counter is the figure to watch
// (goal: at most 25).
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>

namespace {

using sh::BodyDesc;
using sh::BodyId;
using sh::BodyKind;
using sh::PhysicsWorld;
using sh::ShapeDesc;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kProps = 200;
constexpr int kTriggers = 50;
constexpr float kPitHalf = 3.0f;

struct Scene {
    PhysicsWorld world;
    BodyId paddle = sh::kNoBody;
    int tick = 0;

    // Sweeps across the pit and back every four seconds.
    void MovePaddle() {
        float x = 0.8f * kPitHalf * std::sin(static_cast<float>(tick++) * kDt * 1.57f);
        world.MoveKinematic(paddle, {x, 0.5f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
};

BodyDesc StaticBox(glm::vec3 position, glm::vec3 half, bool trigger = false) {
    BodyDesc d;
    d.kind = BodyKind::Static;
    d.position = position;
    d.shapes.push_back(ShapeDesc::Box(half).AsTrigger(trigger));
    return d;
}

// Builds the pit and lets the props fall in and start piling up.
void Build(Scene& s, bool canSleep) {
    PhysicsWorld& w = s.world;
    std::uint64_t user = 1;
    auto add = [&](BodyDesc d) {
        d.userId = user++;
        return w.CreateBody(d);
    };
    add(StaticBox({0.0f, -0.5f, 0.0f}, {kPitHalf + 1.0f, 0.5f, kPitHalf + 1.0f}));
    for (int side = 0; side < 4; ++side) {
        float sign = side % 2 == 0 ? 1.0f : -1.0f;
        glm::vec3 p = side < 2 ? glm::vec3(sign * (kPitHalf + 0.1f), 1.5f, 0.0f)
                               : glm::vec3(0.0f, 1.5f, sign * (kPitHalf + 0.1f));
        glm::vec3 h = side < 2 ? glm::vec3(0.1f, 1.5f, kPitHalf) : glm::vec3(kPitHalf, 1.5f, 0.1f);
        add(StaticBox(p, h));
    }
    // Trigger volumes in a 5 x 10 grid through the lower part of the pit.
    for (int i = 0; i < kTriggers; ++i) {
        float x = -kPitHalf + 0.6f + 1.2f * static_cast<float>(i % 5);
        float z = -kPitHalf + 0.3f + 0.6f * static_cast<float>(i / 5);
        add(StaticBox({x, 0.4f, z}, {0.35f, 0.4f, 0.25f}, true));
    }
    for (int i = 0; i < kProps; ++i) {
        BodyDesc d;
        d.kind = BodyKind::Dynamic;
        d.canSleep = canSleep;
        d.mass = 0.5f;
        int layerSlot = i / 25;  // eight layers of 25
        d.position = {-2.0f + 1.0f * static_cast<float>(i % 5),
                      0.5f + 0.5f * static_cast<float>(layerSlot),
                      -2.0f + 1.0f * static_cast<float>((i / 5) % 5)};
        d.rotation = glm::angleAxis(0.37f * static_cast<float>(i), glm::vec3(0.6f, 0.8f, 0.0f));
        switch (i % 3) {
            case 0:
                d.shapes.push_back(ShapeDesc::Sphere(0.15f));
                break;
            case 1:
                d.shapes.push_back(ShapeDesc::Box(glm::vec3(0.12f, 0.15f, 0.18f)));
                break;
            default:
                d.shapes.push_back(ShapeDesc::Capsule(0.1f, 0.4f));
                break;
        }
        add(d);
    }
    BodyDesc paddle;
    paddle.kind = BodyKind::Kinematic;
    paddle.position = {0.0f, 0.5f, 0.0f};
    paddle.shapes.push_back(ShapeDesc::Box({0.1f, 0.5f, kPitHalf - 0.2f}));
    s.paddle = add(paddle);
    for (int i = 0; i < 120; ++i) {
        s.MovePaddle();
        w.Step(kDt);
    }
}

void BM_StepWithEvents(benchmark::State& state) {
    Scene s;
    Build(s, state.range(0) != 0);
    std::size_t events = 0;
    for (auto _ : state) {
        s.MovePaddle();
        events += s.world.Step(kDt).size();
    }
    state.counters["events_per_step"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
}
// Fixed step counts so both single-world figures cover the same stretch of the same scene.
BENCHMARK(BM_StepWithEvents)
    ->Arg(0)
    ->ArgName("canSleep")
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

void BM_BareSimulationStep(benchmark::State& state) {
    Scene s;
    Build(s, state.range(0) != 0);
    for (auto _ : state) {
        s.MovePaddle();
        s.world.Native().stepSimulation(kDt, 0);
    }
}
BENCHMARK(BM_BareSimulationStep)
    ->Arg(0)
    ->ArgName("canSleep")
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

// Two identical worlds stepped in lockstep: one through Step, one bare. Both stay in the same
// state (the event pass does not touch the simulation), so the difference is the pass alone.
void BM_EventOverheadPaired(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Scene withEvents;
    Scene bare;
    bool canSleep = state.range(0) != 0;
    Build(withEvents, canSleep);
    Build(bare, canSleep);
    Clock::duration eventsTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        withEvents.MovePaddle();
        bare.MovePaddle();
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(withEvents.world.Step(kDt).size());
        auto t1 = Clock::now();
        bare.world.Native().stepSimulation(kDt, 0);
        auto t2 = Clock::now();
        eventsTime += t1 - t0;
        bareTime += t2 - t1;
    }
    double n = static_cast<double>(state.iterations());
    double e = std::chrono::duration<double, std::micro>(eventsTime).count() / n;
    double b = std::chrono::duration<double, std::micro>(bareTime).count() / n;
    state.counters["step_us"] = e;
    state.counters["bare_us"] = b;
    state.counters["overhead_pct"] = b > 0 ? 100.0 * (e - b) / b : 0.0;
}
BENCHMARK(BM_EventOverheadPaired)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("canSleep")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
