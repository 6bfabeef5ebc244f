// The neighbour's per-frame thinking: a view-cone test on two player points with their line of
// sight queries, then one state tick. The baseline is the two line queries alone, so the ratio
// shows what the senses and the table add on top of the physics they ask.
#include "platform/core/Log.h"
#include "platform/kit/NavMesh.h"
#include "platform/kit/NeighbourPerception.h"
#include "platform/kit/NeighbourStates.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>

namespace {

using namespace sh;

// Stands in for a physics ray: cheap, opaque to the optimiser, and blocks now and then.
struct StubRay {
    int calls = 0;
    bool operator()(glm::vec3 from, glm::vec3 to) {
        ++calls;
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(to);
        return (calls & 7) == 0;
    }
};

// The player circles in front of the neighbour so the cone test sees both sides of its edge.
glm::vec3 PlayerAt(int frame) {
    const float a = float(frame % 360) * 0.0174533f;
    return {6.f * std::sin(a), 1.6f, -6.f * std::cos(a)};
}

void BM_Baseline_TwoLineQueries(benchmark::State& state) {
    StubRay ray;
    const LineBlockedFn lineBlocked = std::ref(ray);
    const glm::vec3 eye{0.f, 1.7f, 0.f};
    int frame = 0;
    for (auto _ : state) {
        const glm::vec3 head = PlayerAt(frame++);
        bool blocked = lineBlocked(eye, head);
        blocked = lineBlocked(eye, head - glm::vec3(0.f, 0.5f, 0.f)) && blocked;
        benchmark::DoNotOptimize(blocked);
    }
}
BENCHMARK(BM_Baseline_TwoLineQueries);

void BM_NeighbourFrame(benchmark::State& state) {
    Logger::Current().SetEcho(false);
    Logger::Current().SetEnabled(false);  // transition lines are game debug output
    StubRay ray;
    const LineBlockedFn lineBlocked = std::ref(ray);
    const NeighbourPerception eyes({.viewDistance = 12.f, .halfAngleDegrees = 50.f});
    NeighbourStateMachine brain({}, PatrolRoute({{0.f, 0.f, -5.f}, {5.f, 0.f, 0.f}}),
                                [](float amount) { benchmark::DoNotOptimize(amount); });
    const glm::vec3 eye{0.f, 1.7f, 0.f};
    const glm::vec3 forward{0.f, 0.f, -1.f};
    int frame = 0;
    for (auto _ : state) {
        const glm::vec3 head = PlayerAt(frame++);
        const glm::vec3 points[] = {head, head - glm::vec3(0.f, 0.5f, 0.f)};
        const SightResult seen = eyes.See({eye, forward, points, false}, lineBlocked);
        NeighbourInputs in;
        in.position = {0.f, 0.f, 0.f};
        in.seesPlayer = seen.seen;
        in.distanceToPlayer = 6.f;
        const NeighbourAction action = brain.Tick(in, 1.f / 60.f);
        benchmark::DoNotOptimize(action);
    }
    Logger::Current().SetEnabled(true);
}
BENCHMARK(BM_NeighbourFrame);

// Chasing re-plans the path every few frames; this is one re-plan across a walled room.
void BM_NavMeshFindPath(benchmark::State& state) {
    NavMeshInput input;
    input.name = "bench room";
    auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        const auto base = std::uint32_t(input.vertices.size());
        input.vertices.insert(input.vertices.end(), {a, b, c, d});
        input.indices.insert(input.indices.end(),
                             {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    quad({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10});
    for (float x : {-5.f, 0.f, 5.f}) {  // three walls, alternating gaps
        const float z0 = x == 0.f ? -6.f : -10.f;
        const float z1 = x == 0.f ? 10.f : 6.f;
        quad({x - 0.2f, 2, z0}, {x - 0.2f, 2, z1}, {x + 0.2f, 2, z1}, {x + 0.2f, 2, z0});
        quad({x - 0.2f, 0, z0}, {x - 0.2f, 2, z0}, {x - 0.2f, 2, z1}, {x - 0.2f, 0, z1});
        quad({x + 0.2f, 0, z1}, {x + 0.2f, 2, z1}, {x + 0.2f, 2, z0}, {x + 0.2f, 0, z0});
    }
    NavMesh mesh;
    if (!mesh.Build(input)) {
        state.SkipWithError("the bench room did not bake");
        return;
    }
    if (mesh.FindPath({-8.f, 0.f, 0.f}, {8.f, 0.f, 0.f}).size() < 4) {
        state.SkipWithError("the bench room has no winding path");
        return;
    }
    for (auto _ : state) {
        auto path = mesh.FindPath({-8.f, 0.f, 0.f}, {8.f, 0.f, 0.f});
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_NavMeshFindPath);

}  // namespace

BENCHMARK_MAIN();
