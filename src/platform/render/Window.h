// The game window: an SDL2 window with an OpenGL ES 3.0 context, the world and UI renderers,
// and SDL's keyboard, mouse and touch events turned into one ordered list for the engine's
// input router. It takes part in the frame as an engine system: at the end of each frame it
// draws and presents, then reads the events the next frame will see.
#pragma once

#include "platform/core/Core.h"
#include "platform/render/InputRouter.h"
#include "platform/render/TouchLayout.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sh {

class FileSystem;
class WorldRenderer;
class UiRenderer;

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool touch = false;   // touch controls even without a touch screen; the mouse is a finger
    bool hidden = false;  // tests: render off screen in an unmapped window
    std::string title = "Sneak House";
};

// Milliseconds of a presented frame's parts: the world and the UI in CPU time of the calling
// thread, the logic and the swap in wall time (the swap includes waiting for the driver to
// finish and for vsync).
struct FrameTimes {
    double logic = 0;  // the engine's frame: input, physics, updates, routines
    double world = 0;  // world render submission
    double ui = 0;     // UI and overlays
    double swap = 0;
    double wall = 0;  // from the end of the last present to the end of this one
    int drawCalls = 0;
    int worldDrawCalls = 0;
};

// Sums over presented frames, for the figures.
struct FrameTotals {
    int64_t frames = 0;
    FrameTimes sum;
    int maxDrawCalls = 0;
    void Add(const FrameTimes& t);
    std::string Report() const;
};

class Window final : public EngineSystem {
public:
    // Opens the window on `engine`, installs itself as its service and frame system. Null with
    // `error` saying why (no display, no ES 3 context, a shader the driver refuses); a refused
    // shader also sets `shaderFailed`, since that is a broken build rather than a missing display.
    static Window* Open(Engine& engine, const WindowOptions& options, std::string& error,
                        bool* shaderFailed = nullptr);
    // Whether a display can be opened at all. SDL's video driver is chosen here, not left to
    // SDL: with neither DISPLAY nor WAYLAND_DISPLAY set there is none, and SDL's offscreen
    // driver (which would "open" an invisible window) is taken only when SDL_VIDEODRIVER asks
    // for it by name. When there is one, SDL's video stays started for the window to open.
    static bool DisplayAvailable(std::string& why);
    // The system's preferred locales, most wanted first ("zh_CN", "en_GB"); empty when it names
    // none.
    static std::vector<std::string> PreferredLocales();

    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void OnEndOfFrame(Engine& engine) override;

    // Reads pending SDL events and routes them, in order, through the engine's input router
    // (the frame loop calls it through OnEndOfFrame; tests call it after pushing events).
    void PumpEvents();
    // The frame loop calls this as a frame starts, so "logic" counts the engine's frame and not
    // the loop's own sleeping between frames.
    void MarkFrameStart();
    // Draws the current state without presenting and writes it as a PNG.
    bool Screenshot(const std::string& path, std::string& error);
    // The pixels of the current state, RGBA rows top to bottom.
    std::vector<uint8_t> ReadPixels(int& width, int& height);

    void SetFullscreen(bool on);
    void Resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    bool closeRequested() const { return closeRequested_; }
    bool touchMode() const { return touch_; }
    // Where a finger lands on the touch controls' "action" or "jump" button, in window
    // pixels; nothing while the buttons are not shown.
    std::optional<Vec2> TouchButtonCentre(std::string_view name) const;
    const FrameTimes& times() const { return times_; }
    // The size the world was last drawn at: the window's, or smaller by the render scale.
    std::pair<int, int> sceneDrawnAt() const { return sceneDrawnAt_; }
    const FrameTotals& totals() const { return totals_; }
    void ResetTotals() { totals_ = {}; }

    // Whether the mouse steers the view now (relative mode, hidden cursor): the router's rule,
    // applied at each pump.
    bool mouseLook() const { return mouseLook_; }
    // Drawn over the UI each frame (the advert stand-in, the touch controls).
    std::vector<std::function<void(UiRenderer&, int width, int height)>> overlays;

    // Drawn last, with their own GL state, over the UI and the overlays (the developer overlay);
    // given the drawable size.
    std::vector<std::function<void(int width, int height)>> glPasses;
    // Window pixels (y down, as SDL reports them) to canvas pixels (y up).
    Vec2 WindowToCanvas(Vec2 windowPoint) const;
    // Offers a press or release at a canvas point to the click filters, as a real click there
    // would be; true when one kept it (a scripted tap must not reach what an overlay covers).
    bool CanvasPointFiltered(Vec2 canvasPoint, bool down);
    // Window pixels to drawable pixels, y up (what the overlays draw in).
    Vec2 WindowToPixel(Vec2 windowPoint) const;

    WorldRenderer& world() { return *world_; }
    UiRenderer& ui() { return *ui_; }

private:
    struct Sdl;
    struct Touch;
    Window(Engine& engine, const WindowOptions& options);
    // The smaller target the world is drawn into under a render scale; false when the driver
    // refuses it (logged once, and the world then draws at full size).
    bool SceneTarget(int width, int height);
    // Applies what changed in the engine's RenderSettings since the last frame.
    void FollowSettings();
    void Draw();
    void Present();
    void UpdateSize();
    bool TouchOffer(const InputEvent& e);
    bool ButtonsShown() const;
    float DisplayDpi() const;
    TouchLayout CurrentTouchLayout() const;
    void Translate(const void* sdlEvent, std::vector<InputEvent>& out);
    // A pad pulled out (SDL's instance id); the last one lets go of all it held.
    void ClosePad(int instance, std::vector<InputEvent>& out);
    void DrawTouchControls(UiRenderer& ui, int width, int height);

    Engine& engine_;
    WindowOptions options_;
    std::unique_ptr<Sdl> sdl_;
    std::unique_ptr<Touch> touchState_;
    std::unique_ptr<WorldRenderer> world_;
    std::unique_ptr<UiRenderer> ui_;
    int width_ = 0, height_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    bool closeRequested_ = false;
    // What FollowSettings last applied; set when the window opens, so the command line's
    // choice stands until the player changes a setting.
    std::pair<int, int> sceneDrawnAt_{0, 0};
    bool appliedVsync_ = true, appliedFullScreen_ = false;
    int appliedWidth_ = 0, appliedHeight_ = 0;
    bool touch_ = false;
    bool mouseLook_ = false;
    FrameTimes times_;
    FrameTotals totals_;
    double lastPresentEnd_ = -1;  // steady-clock milliseconds
    double frameStart_ = -1;
};

// Writes RGBA rows (top to bottom) as a PNG, a regular file replacing whatever had the name;
// false with `error` (the path and the reason) on failure. fs defaults to the real one.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error, FileSystem* fs = nullptr);

}  // namespace sh
