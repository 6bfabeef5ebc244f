// What the kit adds to a physics step of a furnished house: the player's capsule walking (its
// wall, push-out and ground rays) and a neighbour chasing it (sight rays, path following). The
// baseline is the same house stepping with nobody in it, so the ratios read as "kit on top of
// the simulation".
#include "platform/core/Core.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Neighbour.h"
#include "platform/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace sh;

GameObject* Box(Engine& engine, Vec3 centre, Vec3 size) {
    GameObject* o = engine.CreateObject("Box");
    o->SetActive(false);
    o->transform()->SetPosition(centre);
    o->AddComponent<BoxCollider>()->size = size;
    o->SetActive(true);
    return o;
}

// A 24 x 24 m floor split into a 4 x 4 grid of rooms by walls with door gaps, and a few pieces
// of furniture in every room: about 150 static boxes.
std::unique_ptr<Engine> House() {
    auto engine = std::make_unique<Engine>();
    engine->logger().SetEcho(false);
    engine->logger().SetEnabled(false);
    PhysicsSystem::Install(*engine);
    Box(*engine, Vec3(0, -0.5f, 0), Vec3(24, 1, 24));
    for (int i = -1; i <= 1; ++i) {
        const float line = float(i) * 6.f;
        for (int j = 0; j < 4; ++j) {
            const float from = -12.f + float(j) * 6.f;
            // Two wall pieces per room side, leaving a 1.2 m door in the middle.
            Box(*engine, Vec3(line, 1.25f, from + 1.2f), Vec3(0.15f, 2.5f, 2.4f));
            Box(*engine, Vec3(line, 1.25f, from + 4.8f), Vec3(0.15f, 2.5f, 2.4f));
            Box(*engine, Vec3(from + 1.2f, 1.25f, line), Vec3(2.4f, 2.5f, 0.15f));
            Box(*engine, Vec3(from + 4.8f, 1.25f, line), Vec3(2.4f, 2.5f, 0.15f));
        }
    }
    for (int x = 0; x < 4; ++x) {
        for (int z = 0; z < 4; ++z) {
            const Vec3 room(-9.f + float(x) * 6.f, 0, -9.f + float(z) * 6.f);
            Box(*engine, room + Vec3(-1.8f, 0.4f, -1.8f), Vec3(1.2f, 0.8f, 0.8f));
            Box(*engine, room + Vec3(1.8f, 0.45f, 1.5f), Vec3(0.8f, 0.9f, 1.6f));
            Box(*engine, room + Vec3(-1.9f, 1.f, 1.9f), Vec3(0.5f, 2.f, 0.5f));
            Box(*engine, room + Vec3(1.9f, 0.25f, -1.9f), Vec3(0.5f, 0.5f, 0.5f));
        }
    }
    return engine;
}

PlayerController* AddPlayer(Engine& engine) {
    GameObject* o = engine.CreateObject("Player");
    o->SetActive(false);
    o->SetLayer(int(kPlayerLayer));
    o->transform()->SetPosition(Vec3(-9, 0, -9));
    o->AddComponent<PlayerInput>();
    auto* controller = o->AddComponent<PlayerController>();
    o->AddComponent<PlayerHealth>()->invulnerable = true;
    o->AddComponent<Rigidbody>()->isKinematic = true;
    auto* capsule = o->AddComponent<CapsuleCollider>();
    capsule->radius = controller->capsuleRadius;
    capsule->height = controller->capsuleHeight;
    capsule->center = Vec3(0, capsule->height / 2, 0);
    o->SetActive(true);
    return controller;
}

// The player walks in circles inside the first room, brushing its furniture and walls.
void Walk(Engine& engine, PlayerController* player, int64_t frame) {
    engine.input().PressKey(KeyCode::W);
    engine.input().AddMouseDelta(Vec2(frame % 120 < 60 ? 20.f : -15.f, 0));
    player->transform()->SetRotation(FromEuler(Vec3(0, float(frame % 360), 0)));
}

void BM_Baseline_HouseStep(benchmark::State& state) {
    auto engine = House();
    engine->Frame(0.02);
    for (auto _ : state) engine->Frame(0.02);
}
BENCHMARK(BM_Baseline_HouseStep);

void BM_HouseStep_PlayerWalking(benchmark::State& state) {
    auto engine = House();
    PlayerController* player = AddPlayer(*engine);
    engine->Frame(0.02);
    int64_t frame = 0;
    for (auto _ : state) {
        Walk(*engine, player, frame++);
        engine->Frame(0.02);
    }
}
BENCHMARK(BM_HouseStep_PlayerWalking);

void BM_HouseStep_PlayerAndNeighbourChasing(benchmark::State& state) {
    auto engine = House();
    PlayerController* player = AddPlayer(*engine);
    GameObject* n = engine->CreateObject("Neighbour");
    n->transform()->SetPosition(Vec3(-9, 0, -7));
    n->transform()->SetRotation(FromEuler(Vec3(0, 180, 0)));
    auto* neighbour = n->AddComponent<Neighbour>();
    neighbour->attackReach = 0;  // chases without ever stopping to strike
    engine->Frame(0.02);
    int64_t frame = 0;
    for (auto _ : state) {
        Walk(*engine, player, frame++);
        engine->Frame(0.02);
    }
    state.counters["chasing"] = neighbour->state() == NeighbourState::Chase ? 1 : 0;
}
BENCHMARK(BM_HouseStep_PlayerAndNeighbourChasing);

}  // namespace

BENCHMARK_MAIN();
