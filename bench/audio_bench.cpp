// What streaming music costs a frame, against the same frame with no music in the same run: the
// house's two loops playing at once (the ambient under the chase cue mid cross-fade) decoded a
// block at a time on the silent backend's frame clock. The goal is at most 0.2 ms of CPU per
// frame over the baseline, and memory bounded by the decoders' arenas and the short queues,
// whatever the track's length. The counters give the figures: `extra_ms` is the music's cost
// per frame, `live_bytes` what the music holds beyond the compressed tracks while it plays.
#include "platform/audio/Music.h"
#include "platform/core/Core.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>

namespace {

// The bytes the heap hands out now, so the music's own memory can be told apart.
long long HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return (long long)(m.uordblks + m.hblkhd);
}

constexpr double kFrame = 1.0 / 60;

struct House {
    House() : engine(sh::EngineConfig{.assetsDir = SH_BENCH_ASSETS_DIR}) {
        engine.logger().SetEcho(false);
        sh::Audio::Install(engine);
        ambient = engine.assets().Load<sh::MusicTrack>("music/ambient.ogg");
        chase = engine.assets().Load<sh::MusicTrack>("music/chase.ogg");
        if (!ambient || !chase) std::abort();
    }
    sh::Engine engine;
    sh::AssetRef<sh::MusicTrack> ambient, chase;
};

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Frames(benchmark::State& state, bool music) {
    House house;
    sh::Music& m = sh::Music::Of(house.engine);
    const long long before = HeapInUse();
    if (music) {
        const sh::CrossFade w = sh::CrossFadeWeights(0.5f);
        m.Play("ambient", house.ambient, true, w.out, 0);
        m.Play("chase", house.chase, true, w.in, 0);
    }
    long long peak = 0;
    for (auto _ : state) {
        house.engine.Frame(kFrame);
        peak = std::max(peak, HeapInUse() - before);
    }
    state.counters["live_bytes"] = double(peak);
    state.counters["streams"] = double(sh::Audio::Of(house.engine).streamCount());
}

void BM_Frame_NoMusic(benchmark::State& state) {
    Frames(state, false);
}
void BM_Frame_TwoMusicStreams(benchmark::State& state) {
    Frames(state, true);
}
BENCHMARK(BM_Frame_NoMusic)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_Frame_TwoMusicStreams)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The two side by side over the same minutes of music, as one figure: the extra CPU a frame
// spends on the music, in milliseconds (the goal: at most 0.2).
void BM_MusicCostPerFrame(benchmark::State& state) {
    for (auto _ : state) {
        constexpr int kFrames = 60 * 60;  // a minute of play, the loops coming round
        double spent[2] = {0, 0};
        for (int music = 0; music < 2; ++music) {
            House house;
            sh::Music& m = sh::Music::Of(house.engine);
            if (music) {
                m.Play("ambient", house.ambient, true, 0.7f, 0);
                m.Play("chase", house.chase, true, 0.7f, 0);
            }
            const double t0 = ThreadSeconds();
            for (int i = 0; i < kFrames; ++i) house.engine.Frame(kFrame);
            spent[music] = ThreadSeconds() - t0;
        }
        state.counters["extra_ms"] = (spent[1] - spent[0]) / kFrames * 1e3;
        state.counters["ratio"] = spent[0] > 0 ? spent[1] / spent[0] : 0;
    }
}
BENCHMARK(BM_MusicCostPerFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
