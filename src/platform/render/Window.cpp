/*
 * Opens an SDL window with an OpenGL ES 3.0 context, feeds its input to the engine, and draws and
 * times the frames. Open builds everything and hands the window to the engine, which then calls
 * OnEndOfFrame: settings are followed, Draw renders world, UI and overlays, Present swaps, and
 * PumpEvents gathers input for the next frame. SDL events pass through Translate to the
 * InputRouter, and finger events no higher layer took come back to TouchOffer, which turns them
 * into key presses and mouse movement. Drawable pixels with y up and window points with y down are
 * kept apart throughout; WindowToPixel converts between them.
 */
#include "platform/render/Window.h"

#include "platform/render/DisplayLoss.h"
#include "platform/render/Gl.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TouchLayout.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/WorldRenderer.h"
#include "platform/store/FileSystem.h"
#include "platform/ui/EventSystem.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sh {

namespace {

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// CPU time of the calling thread: the software rasteriser's own threads and any wait for them
// stay out of the submission figures.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A steady clock with an arbitrary zero, so its values mean something just as differences.
// frameStart_ and lastPresentEnd_ hold such values, with a negative number for "not set".
double NowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Maps by scancode, the key's physical place, so the movement keys stay in the same spot on other
// keyboard layouts. Keys not listed give nullopt, which Translate sends on as KeyCode::None.
std::optional<KeyCode> MapKey(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return KeyCode(int(KeyCode::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return KeyCode(int(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        default:
            return std::nullopt;
    }
}

// Side buttons have no KeyCode here, and Translate drops them.
std::optional<KeyCode> MapButton(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return KeyCode::Mouse0;
        case SDL_BUTTON_RIGHT:
            return KeyCode::Mouse1;
        case SDL_BUTTON_MIDDLE:
            return KeyCode::Mouse2;
        default:
            return std::nullopt;
    }
}

// Look speed of a finger on the look area, in mouse-delta units per window pixel.
constexpr float kTouchLook = 0.6f;
// How far the stick must lean, in window pixels, before it walks.
constexpr float kStickDeadZone = 18;
// How far it leans, in window pixels, to run.
constexpr float kStickRunLean = 110;

}  // namespace

// The SDL and GL handles of one window. The destructor of Window releases them, so a half-built
// window needs the null and false defaults to tell what was made.
struct Window::Sdl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoStarted = false;
    bool padsStarted = false;
    std::vector<SDL_GameController*> pads;
    // The world drawn smaller than the window, then stretched onto it (the render scale).
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    // The size the scene buffers were last allocated at; SceneTarget allocates again when the
    // wanted size differs.
    int sceneWidth = 0, sceneHeight = 0;
    // Set once the driver has rejected the target, so it is not tried, and the warning not logged,
    // in each frame.
    bool sceneRefused = false;
    // A multisampled screen cannot be blitted onto, so it draws at full size.
    int samples = 0;
    // The pads' last raw stick positions (y up) and what is held, so that a stick event
    // carries both axes and a pad pulled out lets go of everything it held.
    Vec2 sticks[2] = {Vec2(0, 0), Vec2(0, 0)};
    // One set for all pads together; Translate compares against it to drop repeated presses.
    std::set<KeyCode> padHeld;
};

namespace {

// The triggers are missing here because SDL reports them as axes; Translate turns them into keys
// itself.
std::optional<KeyCode> MapPadButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::PadA;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::PadB;
        case SDL_CONTROLLER_BUTTON_X:
            return KeyCode::PadX;
        case SDL_CONTROLLER_BUTTON_Y:
            return KeyCode::PadY;
        case SDL_CONTROLLER_BUTTON_BACK:
            return KeyCode::PadBack;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::PadStart;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return KeyCode::PadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return KeyCode::PadRightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::PadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::PadRight;
        default:
            return std::nullopt;
    }
}

// The raw range is lopsided, -32768 to 32767, so the lowest value would come out slightly below -1
// without the clamp.
float AxisValue(Sint16 v) {
    return std::clamp(float(v) / 32767.f, -1.f, 1.f);
}

}  // namespace

// Touch controls: a finger on UI presses it; else the left half is the stick, the right half
// looks around.
struct Window::Touch {
    // A finger gets its role when it goes down and keeps it until it lifts, so a look finger that
    // slides over a button does not press it.
    enum class Role { Ui, Stick, Look, Action, Jump };
    struct Finger {
        Role role;
        // Window points, y down. The stick measures its lean from origin; looking measures each
        // step from last.
        Vec2 origin, last;
        std::vector<KeyCode> held;  // keys a button holds down until the finger lifts
    };
    // Keyed by SDL's finger id; -1 is the mouse standing in for a finger.
    std::map<long, Finger> fingers;
    Vec2 stick{0, 0};  // window pixels of lean from the stick's origin
    // Set while a finger holds the stick, which is also how a second finger on the left half is
    // told apart.
    std::optional<Vec2> stickOrigin;
    // Same order as the key array in TouchOffer: forward, left, back, right.
    bool walk[4] = {};  // W A S D held by the stick
    bool running = false;
};

namespace {

// Starts SDL's video on a driver chosen for a real display: Wayland or X11 as the environment
// names them, or what SDL_VIDEODRIVER asks for. Left to itself SDL falls back to its offscreen
// driver, and the game would play in a window nobody can see.
bool StartVideo(std::string& why) {
    // A second call finds the subsystem running and returns at once; that is how Open picks up
    // what DisplayAvailable started.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    std::vector<std::string> drivers;
    // An SDL built for the browser has the page's canvas as its one real display.
    bool browser = false;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        if (const char* name = SDL_GetVideoDriver(i);
            name && std::string_view(name) == "emscripten")
            browser = true;
    // The candidates are tried in the order pushed: a named driver alone, the browser's alone, or
    // Wayland before X11 when the environment names both.
    if (asked && *asked) {
        drivers.push_back(asked);
    } else if (browser) {
        drivers.push_back("emscripten");
    } else {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* x11 = std::getenv("DISPLAY");
        if (wayland && *wayland) drivers.push_back("wayland");
        if (x11 && *x11) drivers.push_back("x11");
        // With no display named, this fails before SDL gets the chance to choose a driver of its
        // own.
        if (drivers.empty()) {
            why = "DISPLAY and WAYLAND_DISPLAY are unset";
            return false;
        }
    }
    std::string errors;
    for (const std::string& driver : drivers) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            const char* current = SDL_GetCurrentVideoDriver();
            const std::string got = current ? current : "";
            // Success from SDL is not enough, as it may have picked a driver without a screen.
            // Such a driver is accepted just when SDL_VIDEODRIVER asked for it by name; otherwise
            // the subsystem is stopped again and the next candidate tried.
            const bool invisible = got == "offscreen" || got == "dummy";
            if (!invisible || (asked && got == asked)) return true;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            errors += (errors.empty() ? "" : "; ") + std::string("SDL chose its ") + got +
                      " driver, which shows nothing";
            continue;
        }
        const char* x11 = std::getenv("DISPLAY");
        const std::string where =
            driver == "x11" && x11 ? " at DISPLAY=" + std::string(x11) : std::string();
        // SDL says only "x11 not available" when the server does not answer.
        std::string said = SDL_GetError();
        if (said == driver + " not available") said = "cannot reach the display server";
        // Reasons are joined with "; ", so when both Wayland and X11 fail the message explains
        // both.
        errors += (errors.empty() ? "" : "; ") + driver + where + ": " + said;
    }
    why = errors;
    return false;
}

}  // namespace

bool Window::DisplayAvailable(std::string& why) {
    // Left started for the window that follows: X11's display does not always open a second
    // time in one process, and SDL would then fall back to a driver that shows nothing.
    return StartVideo(why);
}

std::vector<std::string> Window::PreferredLocales() {
    std::vector<std::string> out;
    // SDL returns one block that ends with an entry whose language is null, and the caller frees
    // it. Language "en" with country "GB" becomes "en_GB"; without a country it stays "en". No
    // answer from SDL gives an empty list.
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return out;
    for (const SDL_Locale* l = locales; l->language; ++l)
        out.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : ""));
    SDL_free(locales);
    return out;
}

// Creates the parts without touching SDL or GL, so it has nothing to fail on; Open does the rest
// and can report an error.
Window::Window(Engine& engine, const WindowOptions& options)
    : engine_(engine),
      options_(options),
      sdl_(std::make_unique<Sdl>()),
      touchState_(std::make_unique<Touch>()),
      world_(std::make_unique<WorldRenderer>()),
      ui_(std::make_unique<UiRenderer>()),
      touch_(options.touch) {}

// Returns null with the reason in error, or a pointer the caller does not own: the engine keeps
// the window alive through Install. An early return drops the last reference to w, and the
// destructor undoes whatever was done by then. shaderFailed is written just when a renderer's Init
// fails, so a caller should set it to false first.
Window* Window::Open(Engine& engine, const WindowOptions& options, std::string& error,
                     bool* shaderFailed) {
    std::shared_ptr<Window> w(new Window(engine, options));
    // Touch is handled as touch; the mouse emulation SDL adds would click twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Asks the X11 window manager not to switch compositing off for this window.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A started video subsystem (DisplayAvailable's) is the window's from here on, to quit.
    if (std::string why; !StartVideo(why)) {
        error = "no display (" + why + ")";
        return nullptr;
    }
    // Recorded at once, so that a failure further down still quits the subsystem.
    w->sdl_->videoStarted = true;
    // Without pad support the game still plays with the keyboard, mouse and touch.
    w->sdl_->padsStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // SDL picks the window's pixel format when it creates the window, so these attributes have to
    // be set before that.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Samples are a property of the context: a change of the setting waits for the next start.
    const int samples = RenderSettings::Of(engine).msaaSamples;
    w->sdl_->samples = samples;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    // High-DPI windows can have more drawable pixels than window points, which is why UpdateSize
    // keeps both sizes.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->sdl_->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options.width, 64), std::max(options.height, 64), flags);
    if (!w->sdl_->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->sdl_->context = SDL_GL_CreateContext(w->sdl_->window);
    if (!w->sdl_->context) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    // The renderers' Init below makes GL calls, so the context must be current first.
    SDL_GL_MakeCurrent(w->sdl_->window, w->sdl_->context);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    // The settings are noted as applied although the window was opened from the options.
    // FollowSettings acts on differences from these values, so the options stay in force until a
    // setting actually changes.
    const RenderSettings chosen = RenderSettings::Of(engine);
    w->appliedVsync_ = chosen.vsync, w->appliedFullScreen_ = chosen.fullScreen;
    w->appliedWidth_ = chosen.width, w->appliedHeight_ = chosen.height;
    // If the world's Init fails, the UI's is not run; its renderer then holds no program and
    // destroys itself without GL calls.
    if (!w->world_->Init(error) || !w->ui_->Init(error)) {
        if (shaderFailed) *shaderFailed = true;
        return nullptr;
    }
    // Gives the canvases their screen size before the first frame or input event needs it.
    w->UpdateSize();
    log::EngineInfo(std::string("window ") + std::to_string(w->width_) + "x" +
                    std::to_string(w->height_) + ", " +
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    Window* raw = engine.Install(w);
    engine.AddSystem(raw);
    // The callback keeps the raw pointer, so the destructor has to remove the "touch" layer before
    // the window is gone.
    InputRouter::Of(engine).Add({"touch", InputLayerOrder::Touch,
                                 [raw](const InputEvent& e) { return raw->TouchOffer(e); },
                                 nullptr});
    WatchForLostDisplay(engine);
    return raw;
}

// Takes things down in the reverse of their dependence: the engine's links to this window first,
// then GL objects while their context is current, then context, window and pads, and the SDL
// subsystems last.
Window::~Window() {
    StopWatchingForLostDisplay(engine_);
    engine_.RemoveSystem(this);
    if (InputRouter* router = engine_.Get<InputRouter>()) router->Remove("touch");
    if (sdl_->context) {
        SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
        // The names are 0 if no scaled scene was drawn, and GL ignores deleting 0.
        glDeleteFramebuffers(1, &sdl_->sceneFbo);
        glDeleteRenderbuffers(1, &sdl_->sceneColor);
        glDeleteRenderbuffers(1, &sdl_->sceneDepth);
        world_.reset();
        ui_.reset();
        SDL_GL_DeleteContext(sdl_->context);
    } else {
        // Nothing was created on a context: the renderers hold no GL objects.
        world_.reset();
        ui_.reset();
    }
    if (sdl_->window) SDL_DestroyWindow(sdl_->window);
    for (SDL_GameController* pad : sdl_->pads) SDL_GameControllerClose(pad);
    if (sdl_->padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (sdl_->videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::UpdateSize() {
    // The drawable size is in pixels, the window size in the points that mouse events use: a
    // window of 800 by 600 points may have 1600 by 1200 pixels. Canvases are told the pixel size.
    SDL_GL_GetDrawableSize(sdl_->window, &width_, &height_);
    SDL_GetWindowSize(sdl_->window, &windowWidth_, &windowHeight_);
    Canvas::SetScreenSize(engine_, Vec2(float(width_), float(height_)));
}

void Window::SetFullscreen(bool on) {
    // The desktop variety keeps the monitor's current mode. The size is read again right away, so
    // a Draw that follows in the same frame uses what SDL now reports.
    SDL_SetWindowFullscreen(sdl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    UpdateSize();
}

void Window::Resize(int width, int height) {
    // The same lower limit of 64 as in Open.
    SDL_SetWindowSize(sdl_->window, std::max(width, 64), std::max(height, 64));
    UpdateSize();
}

// From window points, y down, to drawable pixels, y up. With 800 by 600 points on 1600 by 1200
// pixels, (100, 50) becomes (200, 1100). A window size of zero counts as a ratio of 1 to avoid
// dividing by it.
Vec2 Window::WindowToPixel(Vec2 p) const {
    const float sx = windowWidth_ > 0 ? float(width_) / float(windowWidth_) : 1.f;
    const float sy = windowHeight_ > 0 ? float(height_) / float(windowHeight_) : 1.f;
    return Vec2(p.x * sx, float(height_) - p.y * sy);
}

// Goes one step further than WindowToPixel: at a canvas scale of 2, pixel (200, 1100) is canvas
// point (100, 550).
Vec2 Window::WindowToCanvas(Vec2 p) const {
    const Vec2 pixels = WindowToPixel(p);
    // Every canvas shares the screen's scale when they share a reference; the topmost decides.
    const auto canvases = CanvasesInDrawOrder(engine_);
    const float scale = canvases.empty() ? 1.f : canvases.back()->ScaleFactor();
    return pixels / scale;
}

// The router's callback for touch: true means the event is taken. Finger events are taken without
// exception, even for a finger whose press was not seen here; other events pass on.
bool Window::TouchOffer(const InputEvent& e) {
    using T = InputEvent::Type;
    if (e.type != T::FingerDown && e.type != T::FingerMotion && e.type != T::FingerUp) return false;
    Input& in = engine_.input();
    Touch& t = *touchState_;
    const Vec2 p = e.window;
    if (e.type == T::FingerDown) {
        // A finger on the UI never gets here: the UI's layer took it.
        Touch::Role role = p.x < float(windowWidth_) / 2 ? Touch::Role::Stick : Touch::Role::Look;
        // The stick follows a single finger, so a second one on the left half looks around
        // instead.
        if (role == Touch::Role::Stick && t.stickOrigin) role = Touch::Role::Look;
        std::vector<KeyCode> held;
        // Buttons are tested after the halves and override them. They are laid out in pixels with
        // y up, hence the conversion.
        if (ButtonsShown()) {
            const TouchLayout layout = CurrentTouchLayout();
            const Vec2 px = WindowToPixel(p);
            // The action button holds both keys: the door in front and the item on offer each
            // answer to their own, with the same checks the keyboard's presses get.
            if (layout.action.Contains(px)) {
                role = Touch::Role::Action;
                held = {in.KeyFor(InputAction::Interact), in.KeyFor(InputAction::PickUp)};
            } else if (layout.jump.Contains(px)) {
                role = Touch::Role::Jump;
                held = {in.KeyFor(InputAction::Jump)};
            }
        }
        // The pressed keys are stored with the finger, and the release lets go of those same keys
        // even if the bindings changed in between.
        for (KeyCode k : held) in.PressKey(k);
        t.fingers[e.finger] = {role, p, p, held};
        if (role == Touch::Role::Stick) {
            t.stickOrigin = p;
            t.stick = Vec2(0, 0);
        }
        return true;
    }
    auto it = t.fingers.find(e.finger);
    if (it == t.fingers.end()) return true;
    Touch::Finger& f = it->second;
    const bool up = e.type == T::FingerUp;
    if (f.role == Touch::Role::Action || f.role == Touch::Role::Jump) {
        // Motion of a finger on a button is swallowed: it neither turns the view nor lets the
        // button go.
        if (up) {
            for (KeyCode k : f.held) in.ReleaseKey(k);
            t.fingers.erase(it);
        }
        return true;
    }
    if (f.role == Touch::Role::Look) {
        // Window y grows downwards, so the vertical part is reversed: a finger moving from y 200
        // to y 190 gives 10 up, times 0.6, a delta of 6.
        in.AddMouseDelta(Vec2(p.x - f.last.x, f.last.y - p.y) * kTouchLook);
    } else {
        // Lifting sets the lean to zero and then runs the same code as a motion, which releases
        // the walk and run keys still held.
        t.stick = up ? Vec2(0, 0) : p - f.origin;
        if (up) t.stickOrigin.reset();
        // The stick walks through the same keys the move actions are bound to.
        const KeyCode keys[4] = {in.KeyFor(InputAction::MoveForward),
                                 in.KeyFor(InputAction::MoveLeft), in.KeyFor(InputAction::MoveBack),
                                 in.KeyFor(InputAction::MoveRight)};
        // Each direction is judged by itself, so diagonals press two keys. A lean of (30, -50) is
        // past the dead zone of 18 to the right and upwards, so it holds right and forward; its
        // length of about 58 stays below the 110 needed to run.
        const bool want[4] = {
            t.stick
                .y<-kStickDeadZone, t.stick.x<-kStickDeadZone, t.stick.y> kStickDeadZone, t.stick.x>
                    kStickDeadZone};
        // Keys are sent on changes alone, so a steady lean does not press forward again with each
        // motion event.
        for (int k = 0; k < 4; ++k) {
            if (want[k] && !t.walk[k]) in.PressKey(keys[k]);
            if (!want[k] && t.walk[k]) in.ReleaseKey(keys[k]);
            t.walk[k] = want[k];
        }
        // Leaning the stick far out runs, through the run key.
        const bool run = glm::length(t.stick) > kStickRunLean;
        const KeyCode runKey = in.KeyFor(InputAction::Run);
        if (run && !t.running) in.PressKey(runKey);
        if (!run && t.running) in.ReleaseKey(runKey);
        t.running = run;
    }
    // Updated after the look step has used the old value, and before the erase, which invalidates
    // f.
    f.last = p;
    if (up) t.fingers.erase(it);
    return true;
}

// Tells whether a layer above the UI would take a left-button press or release at a canvas point.
// The way back from WindowToCanvas has to be exact for layers that test window points: at scale 2
// on the 2x window above, canvas (100, 550) is pixel (200, 1100) and window point (100, 50).
bool Window::CanvasPointFiltered(Vec2 canvasPoint, bool down) {
    // Back from the canvas to the window's pixels, as the device would have reported the press.
    const auto canvases = CanvasesInDrawOrder(engine_);
    const float scale = canvases.empty() ? 1.f : canvases.back()->ScaleFactor();
    const Vec2 pixels = canvasPoint * scale;
    const float sx = windowWidth_ > 0 ? float(width_) / float(windowWidth_) : 1.f;
    const float sy = windowHeight_ > 0 ? float(height_) / float(windowHeight_) : 1.f;
    InputEvent e = InputEvent::Button(KeyCode::Mouse0, down, canvasPoint);
    e.window = Vec2(pixels.x / sx, (float(height_) - pixels.y) / sy);
    return InputRouter::Of(engine_).OfferAbove(e, InputLayerOrder::Ui);
}

// Appends the engine's form of one SDL event to out. A case that breaks fills ev, which is pushed
// at the end; a return means the event is dropped or, for pad axes, has been pushed already.
void Window::Translate(const void* raw, std::vector<InputEvent>& out) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    using T = InputEvent::Type;
    InputEvent ev;
    auto at = [&](Vec2 window) {
        ev.window = window;
        ev.canvas = WindowToCanvas(window);
    };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Drops the key repeats the system sends while a key is held, so one press gives one
            // KeyDown.
            if (e.key.repeat) return;
            ev.type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
            // The scancode goes along even when MapKey knows no KeyCode for it.
            ev.scancode = int(e.key.keysym.scancode);
            ev.key = MapKey(e.key.keysym.scancode).value_or(KeyCode::None);
            break;
        case SDL_MOUSEMOTION:
            at(Vec2(float(e.motion.x), float(e.motion.y)));
            if (touch_) {
                // The mouse is a finger: only a held button moves it.
                if (!(e.motion.state & SDL_BUTTON_LMASK)) return;
                ev.type = T::FingerMotion;
                // The same id for press, motion and release, so TouchOffer finds its finger again.
                ev.finger = -1;
                break;
            }
            ev.type = T::Motion;
            // SDL's relative motion counts down as positive; the engine's delta has y up.
            ev.delta = Vec2(float(e.motion.xrel), float(-e.motion.yrel));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            at(Vec2(float(e.button.x), float(e.button.y)));
            if (touch_) {
                if (e.button.button != SDL_BUTTON_LEFT) return;
                ev.type = down ? T::FingerDown : T::FingerUp;
                ev.finger = -1;
                break;
            }
            ev.type = down ? T::ButtonDown : T::ButtonUp;
            ev.key = MapButton(e.button.button).value_or(KeyCode::None);
            if (ev.key == KeyCode::None) return;
            if (mouseLook_) {
                // The UI's pointer rests mid-screen while the view is steered; the window
                // point stays what SDL says, for the layers drawn in window pixels.
                ev.canvas = WindowToCanvas(Vec2(float(windowWidth_) / 2, float(windowHeight_) / 2));
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const auto k = MapPadButton(e.cbutton.button);
            if (!k) return;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // Dropped when the event would not change the shared state: a press of a key already
            // held, or a release of one that is not. With two pads holding A, one KeyDown goes
            // out, and the first release ends it.
            if (down == (sdl_->padHeld.count(*k) > 0)) return;  // a second pad's echo
            if (down)
                sdl_->padHeld.insert(*k);
            else
                sdl_->padHeld.erase(*k);
            ev.type = down ? T::KeyDown : T::KeyUp;
            ev.key = *k;
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const float v = AxisValue(e.caxis.value);
            const auto trigger = [&](KeyCode k) {
                // Pressed past half way, let go below a quarter, so a trembling finger at
                // the middle does not throw twice.
                const bool held = sdl_->padHeld.count(k) > 0;
                // A pull to 0.6 presses. Easing off to 0.4 keeps it held, and 0.2 lets go; after
                // that 0.5 is not enough to press again.
                if (held ? v >= 0.25f : v <= 0.5f) return;
                if (held)
                    sdl_->padHeld.erase(k);
                else
                    sdl_->padHeld.insert(k);
                ev.type = held ? T::KeyUp : T::KeyDown;
                ev.key = k;
                out.push_back(ev);
            };
            const auto stick = [&](PadStick which, bool xAxis) {
                // SDL reports one axis at a time, so the other one is taken from the last stored
                // position and the event carries the full stick.
                Vec2& raw = sdl_->sticks[int(which)];
                if (xAxis)
                    raw.x = v;
                else
                    raw.y = -v;  // SDL counts down as positive
                out.push_back(InputEvent::Stick(which, raw));
            };
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    return stick(PadStick::Left, true);
                case SDL_CONTROLLER_AXIS_LEFTY:
                    return stick(PadStick::Left, false);
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    return stick(PadStick::Right, true);
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    return stick(PadStick::Right, false);
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    return trigger(KeyCode::PadLeftTrigger);
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    return trigger(KeyCode::PadRightTrigger);
                default:
                    return;
            }
        }
        case SDL_MOUSEWHEEL:
            ev.type = T::Wheel;
            ev.wheel = float(e.wheel.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // The first real touch switches the window to touch handling, and nothing in these
            // methods switches it back. From then on the mouse acts as a finger as well.
            touch_ = true;
            // SDL gives finger positions as fractions of the window from 0 to 1; the rest of the
            // code expects window points.
            at(Vec2(e.tfinger.x * float(windowWidth_), e.tfinger.y * float(windowHeight_)));
            ev.type = e.type == SDL_FINGERDOWN
                          ? T::FingerDown
                          : (e.type == SDL_FINGERUP ? T::FingerUp : T::FingerMotion);
            ev.finger = long(e.tfinger.fingerId);
            break;
        default:
            return;
    }
    out.push_back(ev);
}

// The instance number is the id SDL gives an opened device. It is not the device index that a
// device-added event carries, so the pad has to be looked up by asking its joystick.
void Window::ClosePad(int instance, std::vector<InputEvent>& out) {
    auto& pads = sdl_->pads;
    auto it = std::find_if(pads.begin(), pads.end(), [&](SDL_GameController* pad) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == instance;
    });
    if (it == pads.end()) return;
    const char* name = SDL_GameControllerName(*it);
    log::EngineInfo(std::string("gamepad disconnected: ") + (name ? name : "?"));
    SDL_GameControllerClose(*it);
    pads.erase(it);
    // While another pad is connected, the shared held keys and sticks are left as they are.
    if (!pads.empty()) return;
    // The last pad is gone: nothing it held stays held, and the view stops turning.
    for (KeyCode k : sdl_->padHeld) out.push_back(InputEvent::Key(k, false));
    sdl_->padHeld.clear();
    for (PadStick s : {PadStick::Left, PadStick::Right}) {
        sdl_->sticks[int(s)] = Vec2(0, 0);
        out.push_back(InputEvent::Stick(s, Vec2(0, 0)));
    }
}

// Reads SDL's whole queue first, then routes the translated events as one batch. Window, quit and
// pad-plug events are handled on the spot and do not reach the router.
void Window::PumpEvents() {
    InputRouter& router = InputRouter::Of(engine_);
    std::vector<InputEvent> events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // Just notes the wish to close; this method goes on with the remaining events.
                closeRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateSize();
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    engine_.SetFocus(false);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    engine_.SetFocus(true);
                break;
            case SDL_KEYDOWN:
                // F11 toggles full screen here and its press is not passed to the game. The
                // applied setting is not touched, so FollowSettings does not undo the toggle until
                // the setting itself changes.
                if (!e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11) {
                    const bool full = SDL_GetWindowFlags(sdl_->window) &
                                      (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
                    SetFullscreen(!full);
                    break;
                }
                Translate(&e, events);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // SDL also sends this event for pads already plugged in at the start, so they need
                // no separate search.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    sdl_->pads.push_back(pad);
                    const char* name = SDL_GameControllerName(pad);
                    log::EngineInfo(std::string("gamepad connected: ") + (name ? name : "?"));
                } else {
                    log::EngineWarning(std::string("gamepad ") + std::to_string(e.cdevice.which) +
                                       " cannot be opened: " + SDL_GetError());
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                ClosePad(e.cdevice.which, events);
                break;
            default:
                Translate(&e, events);
                break;
        }
    }
    // The router is told the capture state these events were gathered under; a change shows up
    // below, after they were handled.
    router.SetPointerCaptured(mouseLook_);
    router.Route(events);
    // Relative mode while the view is steered; the cursor comes back for popups and menus.
    Input& in = engine_.input();
    // Asked after routing, because one of the events may have opened or closed a menu. Touch play
    // does not capture the mouse.
    const bool look = !touch_ && router.MouseLook();
    if (look != mouseLook_) {
        mouseLook_ = look;
        router.SetPointerCaptured(look);
        SDL_SetRelativeMouseMode(look ? SDL_TRUE : SDL_FALSE);
        in.cursorLocked = look;
        in.cursorVisible = !look;
        if (look) {
            // The pointer rests mid-screen while looking, so no button stays hovered.
            in.SetPointer(WindowToCanvas(Vec2(float(windowWidth_) / 2, float(windowHeight_) / 2)));
        } else {
            // The pointer was parked mid-screen while looking, so it is moved to where SDL now has
            // the cursor; otherwise hovering would stay at the middle until the mouse moves.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            in.SetPointer(WindowToCanvas(Vec2(float(x), float(y))));
        }
    }
}

bool Window::ButtonsShown() const {
    // The buttons appear while the view can be steered, so they are neither drawn nor pressed
    // while the router says otherwise.
    return touch_ && InputRouter::Of(engine_).MouseLook();
}

float Window::DisplayDpi() const {
    float ddpi = 0;
    // SDL answers with a negative index on failure; the first display stands in.
    const int display = sdl_->window ? SDL_GetWindowDisplayIndex(sdl_->window) : 0;
    // A failed query becomes 0, which SaneDpi replaces with its default of 160. On a window with
    // two pixels per point the result is then 320.
    if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, nullptr, nullptr) != 0) ddpi = 0;
    // SDL counts the display's points; the buttons are laid out in drawable pixels.
    const float sx = windowWidth_ > 0 ? float(width_) / float(windowWidth_) : 1.f;
    return SaneDpi(ddpi) * sx;
}

// Worked out afresh at each call. Hit testing, drawing and TouchButtonCentre share it, so a button
// is pressed where it is seen, also after a resize.
TouchLayout Window::CurrentTouchLayout() const {
    const auto canvases = CanvasesInDrawOrder(engine_);
    const float scale = canvases.empty() ? 1.f : canvases.back()->ScaleFactor();
    return LayOutTouchButtons(width_, height_, DisplayDpi(), scale);
}

// Gives the centre in window points with y down, the form finger events arrive in, so the result
// can be used as a touch position. Unknown names and hidden buttons give nullopt.
std::optional<Vec2> Window::TouchButtonCentre(std::string_view name) const {
    if (!ButtonsShown()) return std::nullopt;
    const TouchLayout layout = CurrentTouchLayout();
    const TouchRect* r = name == "action" ? &layout.action
                         : name == "jump" ? &layout.jump
                                          : nullptr;
    if (!r) return std::nullopt;
    const float sx = width_ > 0 ? float(windowWidth_) / float(width_) : 1.f;
    const float sy = height_ > 0 ? float(windowHeight_) / float(height_) : 1.f;
    return Vec2((r->x + r->w / 2) * sx, (float(height_) - (r->y + r->h / 2)) * sy);
}

void Window::DrawTouchControls(UiRenderer& ui, int width, int height) {
    if (!ButtonsShown()) return;
    const float sx = windowWidth_ > 0 ? float(width) / float(windowWidth_) : 1.f;
    // Sizes are written for a shorter side of 720 pixels; at 1080 the unit is 1.5 and the stick's
    // half-width 135.
    const float unit = float(std::min(width, height)) / 720.f;
    const Touch& t = *touchState_;
    // Before a finger is down the stick rests near the lower left, 15 percent across and 70
    // percent down; with a finger it sits where that finger landed.
    const Vec2 origin =
        t.stickOrigin ? *t.stickOrigin * sx : Vec2(float(width) * 0.15f, float(height) * 0.7f);
    const Vec2 base(origin.x, float(height) - origin.y);
    const float r = 90 * unit;
    ui.Rect({base.x - r, base.y - r, 2 * r, 2 * r}, {1, 1, 1, 0.12f});
    Vec2 knob = base + Vec2(t.stick.x, -t.stick.y) * sx;
    // Keeps the drawn knob within r of the base, while the stored lean keeps its full length for
    // the run test. The check also keeps normalize away from a zero vector.
    if (glm::length(knob - base) > r) knob = base + glm::normalize(knob - base) * r;
    const float k = 36 * unit;
    ui.Rect({knob.x - k, knob.y - k, 2 * k, 2 * k}, {1, 1, 1, 0.35f});
    ui.Label("look", {float(width) * 0.75f - 60 * unit, 30 * unit, 120 * unit, 30 * unit},
             int(20 * unit), {1, 1, 1, 0.35f});
    const TouchLayout layout = CurrentTouchLayout();
    auto held = [&](Touch::Role role) {
        for (const auto& [id, f] : t.fingers)
            if (f.role == role) return true;
        return false;
    };
    auto button = [&](const TouchRect& r, Touch::Role role, const char* text) {
        // A button brightens while a finger with its role is down.
        ui.Rect({r.x, r.y, r.w, r.h}, {1, 1, 1, held(role) ? 0.45f : 0.22f});
        ui.Label(text, {r.x, r.y + r.h * 0.3f, r.w, r.h * 0.4f}, int(r.h * 0.22f),
                 {1, 1, 1, 0.85f});
    };
    button(layout.action, Touch::Role::Action, "用 Use");
    button(layout.jump, Touch::Role::Jump, "跳 Jump");
}

// Makes the smaller off-screen target ready for Draw and returns false when the world has to be
// drawn at full size instead. The target is kept between frames and its storage replaced when the
// size changes; the GL names stay the same.
bool Window::SceneTarget(int width, int height) {
    Sdl& s = *sdl_;
    if (s.sceneRefused) return false;
    if (s.sceneFbo && s.sceneWidth == width && s.sceneHeight == height) return true;
    if (!s.sceneFbo) {
        glGenFramebuffers(1, &s.sceneFbo);
        glGenRenderbuffers(1, &s.sceneColor);
        glGenRenderbuffers(1, &s.sceneDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, s.sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, s.sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.sceneDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The screen is bound again before the result is looked at, so the full-size fallback does not
    // draw into the rejected target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        log::EngineWarning(
            "the driver refuses a smaller scene target; the world draws at full size");
        s.sceneRefused = true;
        return false;
    }
    s.sceneWidth = width, s.sceneHeight = height;
    return true;
}

void Window::Draw() {
    // Counting starts here and is read before glPasses run, so the total covers world, UI, touch
    // controls and overlays.
    gl::ResetDrawCalls();
    const double t0 = ThreadCpuMs();
    const float scale = RenderSettings::Of(engine_).renderScale;
    // A scale of 0.75 on 1920 by 1080 gives 1440 by 810; tiny windows still get one pixel. A scale
    // of 1 or more draws straight to the screen.
    const int sceneWidth = std::max(1, int(std::lround(float(width_) * scale)));
    const int sceneHeight = std::max(1, int(std::lround(float(height_) * scale)));
    const bool scaled = (sceneWidth < width_ || sceneHeight < height_) && sdl_->samples == 0;
    if (scaled && SceneTarget(sceneWidth, sceneHeight)) {
        glBindFramebuffer(GL_FRAMEBUFFER, sdl_->sceneFbo);
        world_->Render(engine_, sceneWidth, sceneHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sdl_->sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Copies colour alone: the UI that follows draws without a depth test. Linear filtering
        // smooths the stretch.
        glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        sceneDrawnAt_ = {sceneWidth, sceneHeight};
    } else {
        world_->Render(engine_, width_, height_);
        sceneDrawnAt_ = {width_, height_};
    }
    const double t1 = ThreadCpuMs();
    // Drawn on the screen after the stretch, so text and buttons keep the window's full resolution
    // at a low render scale.
    ui_->Render(engine_, width_, height_);
    DrawTouchControls(*ui_, width_, height_);
    for (auto& overlay : overlays) overlay(*ui_, width_, height_);
    // Render has flushed its own batches already; this second flush draws what the touch controls
    // and overlays queued since.
    ui_->Flush(width_, height_);
    const double t2 = ThreadCpuMs();
    times_.world = t1 - t0;
    times_.ui = t2 - t1;
    times_.worldDrawCalls = world_->stats().drawCalls;
    // The developer passes come after the count: the figures are the game's own.
    times_.drawCalls = gl::DrawCalls();
    for (auto& pass : glPasses) pass(width_, height_);
}

void Window::Present() {
    // Measured in wall time, unlike Draw's CPU time, so a wait for vsync inside the swap is
    // counted.
    const auto t0 = std::chrono::steady_clock::now();
    SDL_GL_SwapWindow(sdl_->window);
    times_.swap = Ms(t0, std::chrono::steady_clock::now());
}

// Applies settings that differ from those applied last, which keeps SDL calls out of frames where
// nothing changed.
void Window::FollowSettings() {
    const RenderSettings chosen = RenderSettings::Of(engine_);
    if (chosen.vsync != appliedVsync_) {
        appliedVsync_ = chosen.vsync;
        SDL_GL_SetSwapInterval(chosen.vsync ? 1 : 0);
    }
    if (chosen.fullScreen != appliedFullScreen_) {
        appliedFullScreen_ = chosen.fullScreen;
        SetFullscreen(chosen.fullScreen);
    }
    // A width or height of 0 means no size was chosen, and the window keeps its own.
    const bool sized = chosen.width > 0 && chosen.height > 0;
    // A size chosen during full screen is not marked as applied, so it still differs and takes
    // effect in the frame that leaves full screen. The full-screen step above therefore has to
    // come first.
    if (sized && !chosen.fullScreen &&
        (chosen.width != appliedWidth_ || chosen.height != appliedHeight_)) {
        appliedWidth_ = chosen.width, appliedHeight_ = chosen.height;
        Resize(chosen.width, chosen.height);
    }
}

// For loops that sleep between frames: called after the sleep, it keeps that time out of the logic
// figure.
void Window::MarkFrameStart() {
    frameStart_ = NowMs();
}

// The order matters: settings come before drawing so the frame has the right size, and input is
// pumped after the swap, ready for the next frame's logic.
void Window::OnEndOfFrame(Engine&) {
    FollowSettings();
    const double start = NowMs();
    Draw();
    Present();
    // A loop that marks its frames' starts keeps its sleep out; one that does not (a test's
    // own frames) counts from the last present.
    const double from = frameStart_ >= 0 ? frameStart_ : lastPresentEnd_;
    times_.logic = from >= 0 ? start - from : 0;
    // The mark holds for one frame; a following frame without one falls back to the last present.
    frameStart_ = -1;
    times_.wall = lastPresentEnd_ >= 0 ? NowMs() - lastPresentEnd_ : 0;
    // The first frame has no earlier present to measure from, so it is left out of the totals.
    if (lastPresentEnd_ >= 0) totals_.Add(times_);
    PumpEvents();
    // Taken after the pump, so handling input counts in neither the next frame's logic nor its
    // wall time.
    lastPresentEnd_ = NowMs();
}

// Keeps sums and leaves averaging to Report; the draw-call peak is tracked apart because sums
// cannot give it back.
void FrameTotals::Add(const FrameTimes& t) {
    ++frames;
    sum.logic += t.logic;
    sum.world += t.world;
    sum.ui += t.ui;
    sum.swap += t.swap;
    sum.wall += t.wall;
    sum.drawCalls += t.drawCalls;
    sum.worldDrawCalls += t.worldDrawCalls;
    maxDrawCalls = std::max(maxDrawCalls, t.drawCalls);
}

std::string FrameTotals::Report() const {
    // Returns early so the averages below do not divide by zero.
    if (frames == 0) return "no frames presented";
    const double n = double(frames);
    char line[400];
    std::snprintf(line, sizeof line,
                  "%lld frames: logic %.2f ms, render submission %.2f ms, UI %.2f ms, swap %.2f "
                  "ms per frame; %.1f draw calls per frame (%.1f world, at most %d); %.1f "
                  "frames per second",
                  static_cast<long long>(frames), sum.logic / n, sum.world / n, sum.ui / n,
                  sum.swap / n, sum.drawCalls / n, sum.worldDrawCalls / n, maxDrawCalls,
                  sum.wall > 0 ? 1000.0 * n / sum.wall : 0.0);
    return line;
}

// Draws a new frame and reads it before a swap, since the back buffer's contents are undefined
// after one. The result is RGBA, top row first, and width and height are set to its size. The call
// also overwrites the timings Draw keeps.
std::vector<uint8_t> Window::ReadPixels(int& width, int& height) {
    Draw();
    width = width_;
    height = height_;
    std::vector<uint8_t> bottomUp(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> rows(bottomUp.size());
    const size_t stride = size_t(width) * 4;
    // GL delivers the bottom row first, while pictures start at the top: row 0 is copied from row
    // height - 1.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + size_t(height - 1 - y) * stride, stride,
                    rows.data() + size_t(y) * stride);
    return rows;
}

bool Window::Screenshot(const std::string& path, std::string& error) {
    int w = 0, h = 0;
    const auto pixels = ReadPixels(w, h);
    return WritePng(path, pixels, w, h, error);
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error, FileSystem* fs) {
    // The encoder reads width * height * 4 bytes, so a shorter buffer is refused before it is
    // touched.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        error = "no pixels to write";
        return false;
    }
    // Encoded in memory, so the file is written by code that checks every step: the encoder's own
    // file writer ignores a full disk and opens whatever the name is, a FIFO included.
    std::string png;
    // Has no captures, so it converts to the plain function pointer stb wants; the target string
    // travels through the void pointer. Appending keeps the result whole if the data comes in
    // several pieces.
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), size_t(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot encode " + path + " as a PNG";
        return false;
    }
    // Without a file system from the caller, the POSIX one is used.
    return ReplaceFile(fs ? *fs : PosixFileSystem::Instance(), path, png, error);
}

}  // namespace sh
