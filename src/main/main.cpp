// sneakhouse: the game's executable. Without a window yet it plays headless: from the splash
// scene through the build list, or driven by a scenario script.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "main/Game.h"
#include "main/Scenario.h"
#include "main/StopSignals.h"
#include "platform/core/Core.h"

namespace {

const char* kUsage = R"(usage: sneakhouse [options]
  --headless               run without a window (the only mode for now)
  --frames N | --seconds S how long to run (default: 10 seconds of frames)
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

// Plays frames until the time is up or the game quits (a stop signal makes it quit); the
// caller then takes the quit path, so unsaved progress is written.
void Play(sh::Engine& engine, double frames, double seconds) {
    const double end = engine.clock().unscaledTime + (seconds >= 0 ? seconds : 10.0);
    for (int64_t n = 0; !engine.quitRequested(); ++n) {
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
    sh::BlockStopSignals();
    sh::GameOptions options;
    std::string scenario;
    double frames = -1, seconds = -1;
    bool checkScenes = false;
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

    sh::Game game(options);
    if (!game.startError().empty()) {
        std::fprintf(stderr, "sneakhouse: %s\n", game.startError().c_str());
        return game.startStatus();
    }
    if (game.engine().scenes().buildList().empty()) {
        // Fatal: said on standard error even with --quiet, which only silences the log echo.
        if (!options.echoLog) {
            std::fprintf(stderr, "sneakhouse: %s\n",
                         game.engine().scenes().buildListError().c_str());
        }
        return 1;
    }
    sh::WatchStopSignals(&game.engine());
    int status = 0;
    if (!scenario.empty()) {
        sh::Scenario driver(game, std::cout);
        const auto result = driver.RunFile(scenario);
        for (const auto& e : result.errors) std::cerr << e << "\n";
        status = result.ok ? 0 : 1;
    } else {
        Play(game.engine(), frames, seconds);
    }
    if (!game.Shutdown()) status = 1;
    sh::WatchStopSignals(nullptr);
    if (int signal = sh::StopSignal(); signal != 0) status = 128 + signal;
    return status;
}
