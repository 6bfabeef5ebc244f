// sneakhouse: the game's executable. It opens the game window when a display is there and
// plays headless otherwise (or with --headless): from the splash scene through the build list,
// or driven by a scenario script.
#include "main/CommandLine.h"
#include "main/Game.h"
#include "main/StopSignals.h"
#include "main/WindowFrontEnd.h"
#include "main/scenario/Scenario.h"
#include "platform/core/Core.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

// Plays frames until the time is up or the game quits (a stop signal makes it quit); the
// caller then takes the quit path, so unsaved progress is written.
void Play(sh::Engine& engine, std::optional<int64_t> frames, std::optional<double> seconds) {
    const double end = engine.clock().unscaledTime + seconds.value_or(10.0);
    for (int64_t n = 0; !engine.quitRequested(); ++n) {
        if (frames ? n >= *frames : engine.clock().unscaledTime >= end - 1e-9) break;
        engine.Frame();
    }
}

}  // namespace

int main(int argc, char** argv) {
    sh::BlockStopSignals();
    sh::CommandLine line;
    const auto parsed = sh::ParseCommandLine({argv + 1, argv + argc}, line, sh::Scenario::Help());
    std::fputs(parsed.out.c_str(), stdout);
    std::fputs(parsed.err.c_str(), stderr);
    if (!parsed.run) return parsed.exitCode;
    sh::GameOptions& options = line.game;
    const std::string& scenario = line.scenario;

    if (line.checkScenes) {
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

    const sh::WindowSettings& window = line.window;
    if (!options.headless) {
        std::string why;
        if (!sh::Window::DisplayAvailable(why)) {
            std::fprintf(stderr, "sneakhouse: no display (%s); playing headless\n", why.c_str());
            options.headless = true;
        }
    }
    if (!options.headless) options.preferredLocales = sh::Window::PreferredLocales();
    if (options.headless && !window.screenshot.empty())
        std::fprintf(stderr, "sneakhouse: --screenshot needs the window; none is written\n");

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
    sh::WindowFrontEnd front;
    if (!options.headless) {
        bool shaderFailed = false;
        if (!front.Open(game, window, shaderFailed)) {
            if (shaderFailed) return 3;
            std::fprintf(stderr, "sneakhouse: no window; playing headless\n");
        }
    }
    sh::WatchStopSignals(&game.engine());
    int status = 0;
    if (!scenario.empty() || !line.bot.empty()) {
        sh::Scenario driver(game, std::cout);
        // The levels bot goes through the menu to its levels; the story bots start in play.
        const std::string botScript =
            (line.bot == "levels" ? "" : "load Gameplay\n") + ("bot " + line.bot + "\n");
        const auto result =
            line.bot.empty() ? driver.RunFile(scenario) : driver.RunText(botScript, "--bot");
        for (const auto& e : result.errors) std::cerr << e << "\n";
        status = result.ok ? 0 : 1;
    } else if (front.window()) {
        // Stop signals reach the window's loop as a quit of the engine, like every run mode.
        static const volatile std::sig_atomic_t kNeverRaised = 0;
        front.Play(line.frames ? double(*line.frames) : -1.0, line.seconds.value_or(-1.0),
                   kNeverRaised);
    } else {
        Play(game.engine(), line.frames, line.seconds);
    }
    if (!front.WriteRequestedScreenshot()) status = status ? status : 1;
    front.PrintFrameStats();
    if (!game.Shutdown()) status = 1;
    sh::WatchStopSignals(nullptr);
    if (int signal = sh::StopSignal(); signal != 0) status = 128 + signal;
    return status;
}
