// What a frame costs in the game window at 1280x720 on Mesa (llvmpipe without a GPU): the play
// scene, the play scene with the pause popup open, and the same window showing an empty scene,
// the baseline the others are read against. Each reports its draw calls per frame (goal: at most
// 60, popups included) and the split of the frame's CPU time. Needs a display: with none, run it as
//     tests/window/with-display build/default/bench/window_bench
#include "main/Game.h"
#include "main/WindowFrontEnd.h"
#include "main/scenario/Scenario.h"
#include "platform/render/Window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

// One windowed game on a scratch data folder, its window hidden and unpaced.
struct Windowed {
    std::filesystem::path data;
    std::unique_ptr<sh::Game> game;
    std::unique_ptr<sh::WindowFrontEnd> front;

    explicit Windowed(const std::string& script) {
        char pattern[] = "/tmp/sh_window_bench_XXXXXX";
        data = mkdtemp(pattern);
        sh::GameOptions o;
        o.headless = false;
        o.dataDir = (data / "data").string();
        o.logFile = (data / "sneakhouse.log").string();
        o.freshData = true;
        o.echoLog = false;
        game = std::make_unique<sh::Game>(o);
        sh::WindowSettings s;
        s.window.width = 1280;
        s.window.height = 720;
        s.window.hidden = true;
        s.window.vsync = false;
        front = std::make_unique<sh::WindowFrontEnd>();
        bool shaderFailed = false;
        if (!front->Open(*game, s, shaderFailed)) {
            std::fprintf(stderr, "window_bench: the window does not open\n");
            std::exit(1);
        }
        std::ostringstream out;
        sh::Scenario driver(*game, out);
        if (!driver.RunText(script, "window_bench").ok) {
            std::fprintf(stderr, "window_bench: set-up failed:\n%s\n", out.str().c_str());
            std::exit(1);
        }
        front->window()->ResetTotals();
    }
    ~Windowed() {
        front.reset();
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
};

const char* kPlay =
    "load Gameplay\nwait 0.2\nclick HUD/PopupGameStart/Panel/StartButton\n"
    "click HUD/PopupTasks/Panel/CloseButton\nwait 0.2\n";

void Frames(benchmark::State& state, const std::string& script) {
    Windowed w(script);
    sh::Engine& engine = w.game->engine();
    for (auto _ : state) engine.Frame();
    const sh::FrameTotals& t = w.front->window()->totals();
    const double n = double(std::max<int64_t>(t.frames, 1));
    state.counters["draw_calls"] = double(t.sum.drawCalls) / n;
    state.counters["draw_calls_max"] = t.maxDrawCalls;
    state.counters["world_draw_calls"] = double(t.sum.worldDrawCalls) / n;
    state.counters["logic_ms"] = t.sum.logic / n;
    state.counters["submit_ms"] = t.sum.world / n;
    state.counters["ui_ms"] = t.sum.ui / n;
}

// The baseline: the same window with nothing to draw (the menu scene, every canvas hidden), so
// only the clear, the swap and an empty engine frame are left.
void BM_EmptySceneFrame(benchmark::State& state) {
    Frames(state,
           "load Main\nwait 0.1\nset-active Canvas false\nset-active RateUsPrompt false\n"
           "set-active ExtraInfoModule false\nset-active UpDateGame false\n");
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PlaySceneFrame(benchmark::State& state) {
    Frames(state, kPlay);
}
BENCHMARK(BM_PlaySceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PlaySceneFrameWithPausePopup(benchmark::State& state) {
    Frames(state, std::string(kPlay) + "click HUD/PauseButton\nwait-frames 2\n");
}
BENCHMARK(BM_PlaySceneFrameWithPausePopup)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    std::string why;
    if (!sh::Window::DisplayAvailable(why)) {
        std::fprintf(stderr,
                     "window_bench: no display (%s); run it as "
                     "tests/window/with-display %s\n",
                     why.c_str(), argv[0]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
