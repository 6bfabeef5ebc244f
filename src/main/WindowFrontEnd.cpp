#include "main/WindowFrontEnd.h"

#include "main/AdStandIn.h"
#include "main/Game.h"
#include "platform/audio/Audio.h"
#include "platform/audio/DeviceAudio.h"
#include "platform/kit/Kit.h"
#include "platform/overlay/DevOverlay.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/EventSystem.h"

#include <SDL_scancode.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace sh {

bool ParseWindowSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X'))
        return false;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

bool WantsMouseLook(Engine& engine) {
    if (engine.clock().timeScale <= 0) return false;
    // Held, it frees the pointer for the HUD's buttons, which a phone player taps.
    if (engine.input().GetKey(KeyCode::LeftAlt)) return false;
    CameraControl* control = engine.FindObjectOfType<CameraControl>();
    if (!control || !control->isActiveAndEnabled()) return false;
    if (GameObject* body = control->playerObj.Get(); body && !PlayerInputEnabled(body))
        return false;
    const auto canvases = CanvasesInDrawOrder(engine);
    if (canvases.empty()) return true;
    const Vec2 size = canvases.back()->CanvasSize();
    return RaycastUi(engine, size * 0.5f) == nullptr;
}

WindowFrontEnd::WindowFrontEnd() = default;

WindowFrontEnd::~WindowFrontEnd() {
    // The window (the engine's) outlives this front end; it must not call into what dies here.
    if (window_) {
        window_->glPasses.clear();
        window_->keyFilters.clear();
        window_->clickFilters.clear();
        window_->overlays.clear();
        window_->wantsMouseLook = nullptr;
    }
}

bool WindowFrontEnd::Open(Game& game, const WindowSettings& settings, bool& shaderFailed) {
    game_ = &game;
    settings_ = settings;
    std::string error;
    shaderFailed = false;
    // The player's stored picture settings, over the command line's, which only a test's hidden
    // window keeps whatever the store says.
    WindowOptions options = settings.window;
    const RenderSettings chosen = RenderSettings::Of(game.engine());
    if (!options.hidden) {
        options.fullscreen = options.fullscreen || chosen.fullScreen;
        options.vsync = options.vsync && chosen.vsync;
        if (chosen.width > 0 && chosen.height > 0)
            options.width = chosen.width, options.height = chosen.height;
    }
    window_ = Window::Open(game.engine(), options, error, &shaderFailed);
    if (!window_) {
        std::fprintf(stderr, "sneakhouse: %s\n", error.c_str());
        log::EngineError(error);
        return false;
    }
    Engine& engine = game.engine();
    // The window plays through the sound device; without one the silent backend stays.
    Audio::Of(engine).SetBackend(MakeDeviceAudioBackend());
    overlay_ = std::make_unique<DevOverlay>(engine);
    overlay_->SetVisible(settings.devOverlay);
    // The open overlay frees the pointer, so its panels can be clicked.
    window_->wantsMouseLook = [this, &engine] {
        return !ads_->Modal() && !overlay_->visible() && WantsMouseLook(engine);
    };
    ads_ = std::make_unique<AdStandIn>(game);
    window_->overlays.push_back([this](UiRenderer& ui, int w, int h) { ads_->Draw(ui, w, h); });
    ads_->Attach(*window_);
    window_->keyFilters.push_back([this](int scancode, bool down) {
        if (scancode != SDL_SCANCODE_F1) return false;
        if (down) overlay_->Toggle();
        return true;
    });
    window_->clickFilters.push_back(
        [this](Vec2, bool) { return overlay_->visible() && overlay_->WantsMouse(); });
    window_->glPasses.push_back([this](int w, int h) {
        const FrameTimes& t = window_->times();
        overlay_->FrameFromSdl(w, h,
                               OverlayStats{t.world, t.ui, t.swap, t.drawCalls, t.worldDrawCalls});
    });
    return true;
}

void WindowFrontEnd::Play(double frames, double seconds, const volatile std::sig_atomic_t& stop) {
    using clock = std::chrono::steady_clock;
    Engine& engine = game_->engine();
    auto last = clock::now();
    const auto start = last;
    for (int64_t n = 0; !engine.quitRequested() && !window_->closeRequested(); ++n) {
        if (stop) {
            engine.Quit();
            break;
        }
        if (frames >= 0 && n >= int64_t(frames)) break;
        const auto now = clock::now();
        if (seconds >= 0 && std::chrono::duration<double>(now - start).count() >= seconds) break;
        // A long stall (a drag of the window, a breakpoint) must not become one huge step.
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
        last = now;
        engine.Frame(dt > 0 ? dt : 1e-4);
        // The command line's cap, else the player's.
        const int cap = settings_.fpsCap > 0 ? settings_.fpsCap : RenderSettings::Of(engine).fpsCap;
        if (cap > 0) {
            const auto next = now + std::chrono::duration_cast<clock::duration>(
                                        std::chrono::duration<double>(1.0 / cap));
            std::this_thread::sleep_until(next);
        }
    }
    if (window_->closeRequested()) engine.Quit();
}

void WindowFrontEnd::PrintFrameStats() {
    if (settings_.frameStats && window_)
        std::printf("frame stats: %s\n", window_->totals().Report().c_str());
}

bool WindowFrontEnd::WriteRequestedScreenshot() {
    if (settings_.screenshot.empty() || !window_) return true;
    std::string error;
    if (!window_->Screenshot(settings_.screenshot, error)) {
        std::fprintf(stderr, "sneakhouse: screenshot: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace sh
