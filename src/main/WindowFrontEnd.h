// The windowed front end: opens the game window over a running Game, joins the developer
// overlay and the desktop advert stand-in to the input router, draws the crosshair and what
// it offers, and plays frames at real time until the window closes. The engine, scenes and UI model
// are the headless runner's own.
#pragma once

#include "platform/render/Window.h"

#include <csignal>
#include <memory>
#include <string>

namespace sh {

class Game;
class AdStandIn;
class DevOverlay;

struct WindowSettings {
    WindowOptions window;
    int fpsCap = 0;  // 0: vsync alone paces the frames
    std::string screenshot;
    bool frameStats = false;
    bool devOverlay = false;  // the F1 overlay open from the start
};

class WindowFrontEnd {
public:
    WindowFrontEnd();
    ~WindowFrontEnd();

    // Opens the window. On failure the reason is printed; `shaderFailed` tells a broken shader
    // (exit non-zero) from a missing display (go on headless).
    bool Open(Game& game, const WindowSettings& settings, bool& shaderFailed);
    Window* window() const { return window_; }
    // The F1 developer overlay (null until the window opens).
    DevOverlay* overlay() const { return overlay_.get(); }
    AdStandIn* ads() const { return ads_.get(); }

    // Plays real-time frames until the window closes, the game quits or `stop` is raised; a
    // frame count or a number of seconds ends it earlier when given (>= 0).
    void Play(double frames, double seconds, const volatile std::sig_atomic_t& stop);
    // Writes the --screenshot file, if one was asked for; false when it could not be written.
    bool WriteRequestedScreenshot();
    // With --frame-stats: the frame time split and draw calls, on stdout.
    void PrintFrameStats();

private:
    bool OverlayOffer(const InputEvent& e);
    void DrawCrosshair(UiRenderer& ui, int width, int height);

    Game* game_ = nullptr;
    Window* window_ = nullptr;
    WindowSettings settings_;
    std::unique_ptr<AdStandIn> ads_;
    std::unique_ptr<DevOverlay> overlay_;
};

}  // namespace sh
