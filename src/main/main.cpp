// sneakhouse: the game's executable. It opens the game window when a display is there and
// plays headless otherwise (or with --headless): from the splash scene through the build list,
// or driven by a scenario script.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "main/Game.h"
#include "main/Scenario.h"
#include "main/WindowFrontEnd.h"
#include "platform/core/Core.h"

namespace {

const char* kUsage = R"(usage: sneakhouse [options]
  --headless               run without a window
  --window WxH             the window's size (default 1280x720)
  --fullscreen             start full screen (F11 toggles)
  --touch                  touch controls: stick on the left half, look on the right
  --screenshot FILE        write a PNG after the run's frames or the scenario's end
  --fps-cap N              at most N frames a second
  --no-vsync               do not wait for the display's refresh
  --frame-stats            print the window's frame times and draw calls at the end
  --frames N | --seconds S how long to run (headless default: 10 seconds of frames;
                           the window runs until it is closed)
  --frame-time S           seconds per frame (default 1/60)
  --scenario FILE          drive the game with a scenario script
  --data-dir DIR           where the saved progress lives
  --fresh-data             start from an empty store (removes DIR first)
  --seed N                 seed of the random source
  --host none|desktop|jvm  the advert host (default desktop)
  --platform-name NAME     the desktop host's store name (VIVO, MI, OPPO)
  --reward-answer TEXT     what the desktop host answers a rewarded video with (default Reward)
  --check-scenes           validate every scene of the build list and exit
  --quiet                  no log lines on stderr
  --help                   this text and the scenario commands
)";

volatile std::sig_atomic_t g_stop = 0;
void OnStopSignal(int) {
    g_stop = 1;
}

// Plays frames until the time is up, the game quits, or the user interrupts; an interrupt still
// takes the normal quit path, so unsaved progress is written.
void Play(sh::Engine& engine, double frames, double seconds) {
    const double end = engine.clock().unscaledTime + (seconds >= 0 ? seconds : 10.0);
    for (int64_t n = 0; !engine.quitRequested(); ++n) {
        if (g_stop) {
            engine.Quit();
            break;
        }
        if (frames >= 0 ? n >= int64_t(frames) : engine.clock().unscaledTime >= end - 1e-9) break;
        engine.Frame();
    }
}

bool Number(const char* s, double& v) {
    char* end = nullptr;
    v = std::strtod(s, &end);
    return end && *end == 0;
}

}  // namespace

int main(int argc, char** argv) {
    sh::GameOptions options;
    options.headless = false;  // the window, unless asked otherwise or no display is there
    std::string scenario;
    double frames = -1, seconds = -1;
    bool checkScenes = false;
    sh::WindowSettings window;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "sneakhouse: %s needs %s\n", a.c_str(), what);
                std::exit(2);
            }
            return argv[++i];
        };
        double v;
        if (a == "--headless")
            options.headless = true;
        else if (a == "--window" &&
                 sh::ParseWindowSize(value("WxH"), window.window.width, window.window.height))
            ;
        else if (a == "--fullscreen")
            window.window.fullscreen = true;
        else if (a == "--touch")
            window.window.touch = true;
        else if (a == "--screenshot")
            window.screenshot = value("a file");
        else if (a == "--fps-cap" && Number(value("a rate"), v) && v > 0)
            window.fpsCap = int(v);
        else if (a == "--no-vsync")
            window.window.vsync = false;
        else if (a == "--frame-stats")
            window.frameStats = true;
        else if (a == "--windowed")  // the default; lets scripts say it outright
            options.headless = false;
        else if (a == "--frames" && Number(value("a count"), v))
            frames = v;
        else if (a == "--seconds" && Number(value("seconds"), v))
            seconds = v;
        else if (a == "--frame-time" && Number(value("seconds"), v) && v > 0)
            options.frameTime = v;
        else if (a == "--scenario")
            scenario = value("a file");
        else if (a == "--data-dir")
            options.dataDir = value("a directory");
        else if (a == "--fresh-data")
            options.freshData = true;
        else if (a == "--seed" && Number(value("a number"), v))
            options.seed = uint64_t(v);
        else if (a == "--host") {
            auto kind = sh::ParseHostKind(value("none, desktop or jvm"));
            if (!kind) return 2;
            options.host.kind = *kind;
        } else if (a == "--platform-name")
            options.host.desktop.platformName = value("a name");
        else if (a == "--reward-answer")
            options.host.desktop.rewardAnswer = value("a text");
        else if (a == "--check-scenes")
            checkScenes = true;
        else if (a == "--quiet")
            options.echoLog = false;
        else if (a == "--help") {
            std::cout << kUsage << "\n" << sh::Scenario::Help();
            return 0;
        } else {
            std::fprintf(stderr, "sneakhouse: unknown or malformed option '%s'\n%s", a.c_str(),
                         kUsage);
            return 2;
        }
    }

    if (checkScenes) {
        options.startFirstScene = false;
        options.writesFiles = false;
        sh::Game game(options);
        if (!game.startError().empty()) {
            std::fprintf(stderr, "sneakhouse: %s\n", game.startError().c_str());
            return game.startStatus();
        }
        const auto problems = game.engine().scenes().CheckAll();
        for (const auto& p : problems) std::cout << p.Format() << "\n";
        std::cout << game.engine().scenes().buildList().size() << " scene(s) checked, "
                  << problems.size() << " problem(s)\n";
        return problems.empty() && !game.engine().scenes().buildList().empty() ? 0 : 1;
    }

    if (!options.headless) {
        std::string why;
        if (!sh::Window::DisplayAvailable(why)) {
            std::fprintf(stderr, "sneakhouse: no display (%s); playing headless\n", why.c_str());
            options.headless = true;
        }
    }
    if (options.headless && !window.screenshot.empty())
        std::fprintf(stderr, "sneakhouse: --screenshot needs the window; none is written\n");

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    sh::Game game(options);
    if (!game.startError().empty()) {
        std::fprintf(stderr, "sneakhouse: %s\n", game.startError().c_str());
        return game.startStatus();
    }
    if (game.engine().scenes().buildList().empty()) return 1;
    sh::WindowFrontEnd front;
    if (!options.headless) {
        bool shaderFailed = false;
        if (!front.Open(game, window, shaderFailed)) {
            if (shaderFailed) return 3;
            std::fprintf(stderr, "sneakhouse: playing headless\n");
        }
    }
    int status = 0;
    if (!scenario.empty()) {
        sh::Scenario driver(game, std::cout);
        const auto result = driver.RunFile(scenario);
        for (const auto& e : result.errors) std::cerr << e << "\n";
        status = result.ok ? 0 : 1;
    } else if (front.window()) {
        front.Play(frames, seconds, g_stop);
    } else {
        Play(game.engine(), frames, seconds);
    }
    if (!front.WriteRequestedScreenshot()) status = status ? status : 1;
    front.PrintFrameStats();
    if (!game.Shutdown()) status = 1;
    return status;
}
