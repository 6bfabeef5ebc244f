// Reading progress by key against a plain std::unordered_map<std::string, int> in the same run:
// the store's lookups should cost at most about one and a half plain lookups.
#include "platform/store/PrefsStore.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

namespace {

// Four benchmarks read one shared Fixture, which is given the same 401 entries on both sides: 200
// task counters, 200 star entries and the cash total. One pair looks up a fixed key made before
// the timed loop. The other pair builds its key inside the loop, so both of its figures include
// the cost of making the string.
constexpr int kTasks = 200;

// The same keys in both: task counters plus the usual per-level entries.
struct Fixture {
    Fixture() : store("/nonexistent-bench-dir") {
        for (int n = 0; n < kTasks; ++n) {
            std::string task = "Task" + std::to_string(n);
            std::string stars = "Level" + std::to_string(n) + "Stars";
            store.SetInt(task, n);
            store.SetInt(stars, n % 4);
            plain.emplace(task, n);
            plain.emplace(stars, n % 4);
        }
        store.SetInt("PlayerTotalCash", 1234);
        plain.emplace("PlayerTotalCash", 1234);
    }
    sh::PrefsStore store;
    std::unordered_map<std::string, int> plain;
};

// Built on the first call, which each benchmark makes before its timed loop, so filling the 401
// entries is not measured; later calls return the same object.
Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

void BM_Plain_Present(benchmark::State& state) {
    const auto& plain = Data().plain;
    const std::string key = "PlayerTotalCash";
    for (auto _ : state) {
        auto it = plain.find(key);
        benchmark::DoNotOptimize(it != plain.end() ? it->second : 0);
    }
}

void BM_Store_Present(benchmark::State& state) {
    const auto& store = Data().store;
    const std::string key = "PlayerTotalCash";
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(key));
}

void BM_Plain_BuiltKey(benchmark::State& state) {
    const auto& plain = Data().plain;
    int n = 0;
    for (auto _ : state) {
        std::string key = "Task" + std::to_string(n);
        auto it = plain.find(key);
        benchmark::DoNotOptimize(it != plain.end() ? it->second : 0);
        // Wraps before n reaches kTasks, so each key built is one the fixture stored: after 199
        // comes 0, and Task200 is not asked for.
        n = n + 1 == kTasks ? 0 : n + 1;
    }
}

void BM_Store_BuiltKey(benchmark::State& state) {
    const auto& store = Data().store;
    int n = 0;
    for (auto _ : state) {
        std::string key = "Task" + std::to_string(n);
        benchmark::DoNotOptimize(store.GetInt(key));
        n = n + 1 == kTasks ? 0 : n + 1;
    }
}

BENCHMARK(BM_Plain_Present);
BENCHMARK(BM_Store_Present);
BENCHMARK(BM_Plain_BuiltKey);
BENCHMARK(BM_Store_BuiltKey);

}  // namespace

BENCHMARK_MAIN();
