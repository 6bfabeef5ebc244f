#include "main/WindowFrontEnd.h"

#include "gameplay/HudControls.h"
#include "gameplay/Tutorial.h"
#include "main/AdStandIn.h"
#include "main/Game.h"
#include "platform/audio/Audio.h"
#include "platform/audio/DeviceAudio.h"
#include "platform/kit/Kit.h"
#include "platform/locale/Language.h"
#include "platform/overlay/DevOverlay.h"
#include "platform/render/InputRouter.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/EventSystem.h"

#include <SDL_scancode.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace sh {

WindowFrontEnd::WindowFrontEnd() = default;

WindowFrontEnd::~WindowFrontEnd() {
    // The window (the engine's) outlives this front end; it must not call into what dies here.
    if (window_) {
        window_->glPasses.clear();
        window_->overlays.clear();
        if (game_)
            if (InputRouter* router = game_->engine().Get<InputRouter>()) {
                router->Remove("overlay");
                router->Remove("advert");
            }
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
    InputRouter& router = InputRouter::Of(engine);
    // The open overlay frees the pointer, so its panels can be clicked.
    router.Add({"overlay", InputLayerOrder::Overlay,
                [this](const InputEvent& e) { return OverlayOffer(e); },
                [this] { return overlay_->visible(); }});
    ads_ = std::make_unique<AdStandIn>(game);
    window_->overlays.push_back([this](UiRenderer& ui, int w, int h) { ads_->Draw(ui, w, h); });
    window_->overlays.push_back([this](UiRenderer& ui, int w, int h) { DrawCrosshair(ui, w, h); });
    ads_->Attach(*window_, router);
    window_->glPasses.push_back([this](int w, int h) {
        const FrameTimes& t = window_->times();
        overlay_->FrameFromSdl(w, h,
                               OverlayStats{t.world, t.ui, t.swap, t.drawCalls, t.worldDrawCalls});
    });
    return true;
}

bool WindowFrontEnd::OverlayOffer(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown:
        case T::KeyUp:
            // F1 and its release are the overlay's, shown or not.
            if (e.scancode != SDL_SCANCODE_F1) return false;
            if (e.type == T::KeyDown) overlay_->Toggle();
            return true;
        case T::Motion:
            // Followed always, so the panels know where the pointer is the moment they open.
            overlay_->MouseMoved(e.window);
            return false;
        case T::ButtonDown:
        case T::ButtonUp: {
            const int button = e.key == KeyCode::Mouse0 ? 0 : e.key == KeyCode::Mouse1 ? 1 : 2;
            // A release comes here only when the overlay took its press.
            if (e.type == T::ButtonDown && !(overlay_->visible() && overlay_->WantsMouse()))
                return false;
            overlay_->MouseMoved(e.window);
            overlay_->MouseButton(button, e.type == T::ButtonDown);
            return true;
        }
        case T::Wheel:
            if (!(overlay_->visible() && overlay_->WantsMouse())) return false;
            overlay_->MouseWheel(e.wheel);
            return true;
        default:
            return false;
    }
}

void WindowFrontEnd::DrawCrosshair(UiRenderer& ui, int width, int height) {
    if (ads_->Modal()) return;
    const float u = float(std::min(width, height)) / 720.f;
    const Vec2 c(float(width) / 2, float(height) / 2);
    // The lesson stays while the pointer is freed: the player may be reading it.
    const std::string lesson = gameplay::TutorialPrompt(game_->engine());
    if (!lesson.empty()) {
        // Just over the crosshair, clear of the task popups above, the prompt under it and
        // the buttons at the bottom.
        const std::string shown = Language::Of(game_->engine()).TranslateComposed(lesson);
        const Vec4 line{0, c.y + 60 * u, float(width), 40 * u};
        ui.Rect({c.x - 420 * u, line.y, 840 * u, line.w}, {0.1f, 0.2f, 0.35f, 0.7f});
        ui.Label(shown, line, int(24 * u), {1, 1, 1, 1});
    }
    if (!window_->mouseLook()) return;
    const Color mark{1, 1, 1, 0.85f};
    const float arm = 9 * u, thick = std::max(2.f, 2 * u);
    ui.Rect({c.x - arm, c.y - thick / 2, 2 * arm, thick}, mark);
    ui.Rect({c.x - thick / 2, c.y - arm, thick, 2 * arm}, mark);
    const std::string prompt = gameplay::LookPrompt(game_->engine());
    if (prompt.empty()) return;
    const Vec4 box{0, c.y - 90 * u, float(width), 44 * u};
    ui.Rect({c.x - 300 * u, box.y, 600 * u, box.w}, {0, 0, 0, 0.55f});
    ui.Label(prompt, box, int(28 * u), {1, 1, 1, 1});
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
        window_->MarkFrameStart();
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
