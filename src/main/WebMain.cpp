// sneakhouse in the web build. Under node (the bots' runs in CI) it plays headless to the end
// and exits with the desktop game's status; in a browser it opens the window on the page's
// canvas and hands each frame to the browser's animation loop. There are no threads here: scene
// loads step on the main thread, and no stop-signal watcher runs.
#include "main/CommandLine.h"
#include "main/Game.h"
#include "main/WindowFrontEnd.h"
#include "main/scenario/Scenario.h"
#include "platform/core/Core.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

bool InBrowser() {
    return EM_ASM_INT({ return typeof window != "undefined" ? 1 : 0; }) != 0;
}

// What the browser's loop plays. It lives on the heap: with the browser's loop main unwinds,
// and a game on main's stack would be destroyed under the page, which stays black then.
struct WebPlay {
    std::unique_ptr<sh::Game> game;
    std::unique_ptr<sh::WindowFrontEnd> front;
    double last = 0;
};

void Frame(void* arg) {
    auto* play = static_cast<WebPlay*>(arg);
    sh::Engine& engine = play->game->engine();
    const double now = emscripten_get_now() / 1000.0;
    // A hidden tab gets no frames; coming back must not become one huge step.
    const double dt = play->last > 0 ? std::min(now - play->last, 0.1) : 1.0 / 60;
    play->last = now;
    engine.Frame(dt > 0 ? dt : 1e-4);
    if (engine.quitRequested() || play->front->window()->closeRequested()) {
        emscripten_cancel_main_loop();
        play->game->Shutdown();
    }
}

// Plays frames until the time is up or the game quits, as the desktop's headless runs do.
void PlayHeadless(sh::Engine& engine, std::optional<int64_t> frames,
                  std::optional<double> seconds) {
    const double end = engine.clock().unscaledTime + seconds.value_or(10.0);
    for (int64_t n = 0; !engine.quitRequested(); ++n) {
        if (frames ? n >= *frames : engine.clock().unscaledTime >= end - 1e-9) break;
        engine.Frame();
    }
}

}  // namespace

int main(int argc, char** argv) {
    sh::CommandLine line;
    const auto parsed = sh::ParseCommandLine({argv + 1, argv + argc}, line, sh::Scenario::Help());
    std::fputs(parsed.out.c_str(), stdout);
    std::fputs(parsed.err.c_str(), stderr);
    if (!parsed.run) return parsed.exitCode;
    sh::GameOptions& options = line.game;
    const bool browser = InBrowser();
    if (!browser) options.headless = true;

    auto play = std::make_unique<WebPlay>();
    play->game = std::make_unique<sh::Game>(options);
    sh::Game& game = *play->game;
    if (!game.startError().empty()) {
        std::fprintf(stderr, "sneakhouse: %s\n", game.startError().c_str());
        return game.startStatus();
    }
    if (game.engine().scenes().buildList().empty()) {
        if (!options.echoLog) {
            std::fprintf(stderr, "sneakhouse: %s\n",
                         game.engine().scenes().buildListError().c_str());
        }
        return 1;
    }
    game.engine().scenes().SetLoadsOnMainThread(true);

    if (!line.scenario.empty() || !line.bot.empty()) {
        sh::Scenario driver(game, std::cout);
        const std::string botScript =
            (line.bot == "levels" ? "" : "load Gameplay\n") + ("bot " + line.bot + "\n");
        const auto result =
            line.bot.empty() ? driver.RunFile(line.scenario) : driver.RunText(botScript, "--bot");
        for (const auto& e : result.errors) std::cerr << e << "\n";
        int status = result.ok ? 0 : 1;
        if (!game.Shutdown()) status = 1;
        return status;
    }
    if (!browser) {
        PlayHeadless(game.engine(), line.frames, line.seconds);
        return game.Shutdown() ? 0 : 1;
    }

    play->front = std::make_unique<sh::WindowFrontEnd>();
    bool shaderFailed = false;
    if (!play->front->Open(game, line.window, shaderFailed)) {
        std::fprintf(stderr, "sneakhouse: the page's canvas could not be opened\n");
        return shaderFailed ? 3 : 1;
    }
    // The browser calls Frame at its display's rate; main returns into the page meanwhile.
    emscripten_set_main_loop_arg(Frame, play.release(), 0, 1);
    return 0;
}
