// What a player's hands do: keys, mouse look, and fingers on the screen. Taps go through the
// UI's own pointer events, so they reach only what a finger could reach; `click` and the
// pointer-* commands call handlers directly but refuse what a finger could not touch.
#include "main/scenario/ScenarioCommands.h"
#include "platform/core/Numbers.h"
#include "platform/kit/Kit.h"
#include "platform/render/InputRouter.h"
#include "platform/render/Window.h"
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sh::scenario {

namespace {

// Far outside every canvas: where a lifted finger leaves the pointer.
constexpr Vec2 kOffScreen{-100000.f, -100000.f};

bool Key(const ScenarioArgs& a, KeyCode& key, std::string& error) {
    auto k = KeyFromName(a[0]);
    if (!k) {
        error = "unknown key '" + a[0] + "'";
        return false;
    }
    key = *k;
    return true;
}

bool IsInside(const GameObject* inner, const GameObject* outer) {
    for (const GameObject* o = inner; o; o = o->parent())
        if (o == outer) return true;
    return false;
}

// Whether a finger could touch the object: shown, and what the pointer hits at its centre is
// the object itself, a part of it, or what holds it.
bool Touchable(Engine& e, GameObject* o, const std::string& path, std::string& error) {
    if (!o->activeInHierarchy()) {
        error = "'" + path + "' is hidden";
        return false;
    }
    const RectTransform* rect = o->GetComponent<RectTransform>();
    if (!rect) return true;  // not on a canvas, so nothing on one can cover it
    const Vec2 c = rect->Center();
    GameObject* hit = RaycastUi(e, c);
    if (hit && (IsInside(hit, o) || IsInside(o, hit))) return true;
    const std::string at =
        " at (" + std::to_string(int(c.x)) + ", " + std::to_string(int(c.y)) + ")";
    error = hit ? "'" + path + "' is covered by '" + hit->Path() + "'" + at
                : "nothing takes the pointer at the centre of '" + path + "'" + at;
    return false;
}

// The object a command addresses, checked as a finger would find it unless --force was given.
GameObject* Reachable(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    const bool force = a.TakeFlag("--force");
    if (a.empty()) {
        error = "expected PATH";
        return nullptr;
    }
    GameObject* o = FindPath(run.engine, a[0], &error);
    if (!o) return nullptr;
    if (!force && !Touchable(run.engine, o, a[0], error)) {
        error += " (add --force to reach it anyway)";
        return nullptr;
    }
    return o;
}

// A screen point: X Y, or the centre of the object at PATH, which must be what a finger
// touches there.
bool ScreenPoint(ScenarioRun& run, const ScenarioArgs& a, bool mustTouch, Vec2& p,
                 std::string& error) {
    double x, y;
    if (a.size() >= 2 && ParseNumber(a[0], x) && ParseNumber(a[1], y)) {
        p = Vec2(float(x), float(y));
        return true;
    }
    GameObject* o = FindPath(run.engine, a[0], &error);
    if (!o) return false;
    const RectTransform* rect = o->GetComponent<RectTransform>();
    if (!rect) {
        error = "'" + a[0] + "' is not on a canvas (no RectTransform)";
        return false;
    }
    if (mustTouch && !Touchable(run.engine, o, a[0], error)) return false;
    p = rect->Center();
    return true;
}

PointerEventData At(Vec2 p) {
    PointerEventData d;
    d.position = p;
    return d;
}

bool SendPointer(ScenarioRun& run, ScenarioArgs& a, std::string& error, const char* what,
                 PointerEvent event) {
    GameObject* o = Reachable(run, a, error);
    if (!o) return false;
    if (SendPointerEvent(run.engine, o, event, At(run.engine.input().pointer())) == 0) {
        error = "'" + a[0] + "' has no handler for " + what;
        return false;
    }
    return true;
}

// The second finger, as the UI would see a touch: enter and down where it lands, then up,
// click (it lifts where it pressed) and exit.
bool Finger2Down(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    if (run.finger2.down()) {
        error = "the second finger is already down";
        return false;
    }
    Vec2 p;
    if (!ScreenPoint(run, a, true, p, error)) return false;
    Engine& e = run.engine;
    const Ref<GameObject> target = RaycastUi(e, p);
    run.finger2At = p;
    if (target.Get())
        SendPointerEvent(e, PointerReceiver(target.Get(), PointerEvent::Enter), PointerEvent::Enter,
                         At(p));
    run.finger2.Down(e, target.Get(), p);
    return true;
}

bool Finger2Up(ScenarioRun& run, std::string& error) {
    if (!run.finger2.down()) {
        error = "the second finger is not down";
        return false;
    }
    Engine& e = run.engine;
    const Ref<GameObject> target = run.finger2.target();
    run.finger2.Up(e, target.Get(), run.finger2At);
    if (GameObject* t = target.Get())
        if (GameObject* hover = PointerReceiver(t, PointerEvent::Exit))
            SendPointerEvent(e, hover, PointerEvent::Exit, At(run.finger2At));
    return true;
}

float LookSensitivity(const GameObject* player) {
    if (const PlayerInput* in = player->GetComponentInChildren<PlayerInput>(true))
        return in->lookSensitivity;
    return 0.15f;
}

float Heading(const Vec3& v) {
    return glm::degrees(std::atan2(v.x, v.z));
}
float Elevation(const Vec3& v) {
    return glm::degrees(std::asin(std::clamp(v.y, -1.f, 1.f)));
}
float Wrap(float degrees) {
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

}  // namespace

bool KeyDown(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    KeyCode k;
    if (!Key(a, k, error)) return false;
    InputRouter::Of(run.engine).RouteKey(k, true);
    return true;
}

bool KeyUp(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    KeyCode k;
    if (!Key(a, k, error)) return false;
    InputRouter::Of(run.engine).RouteKey(k, false);
    return true;
}

bool Press(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    KeyCode k;
    if (!Key(a, k, error)) return false;
    InputRouter::Of(run.engine).RouteKey(k, true);
    run.engine.Frame();
    InputRouter::Of(run.engine).RouteKey(k, false);
    return true;
}

bool PadButtonCommand(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    const auto k = KeyFromName("Pad" + a[0]);
    if (!k || !IsPadKey(*k)) {
        error =
            "unknown pad button '" + a[0] + "' (A B X Y Back Start LB RB LT RT Up Down Left Right)";
        return false;
    }
    const std::string how = a.size() > 1 ? a[1] : "press";
    if (how != "down" && how != "up" && how != "press") {
        error = "expected down, up or press, not '" + how + "'";
        return false;
    }
    InputRouter& router = InputRouter::Of(run.engine);
    if (how != "up") router.Route(InputEvent::Key(*k, true));
    if (how == "press") run.engine.Frame();
    if (how != "down") router.Route(InputEvent::Key(*k, false));
    return true;
}

bool PadStickCommand(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    double x, y;
    if ((a[0] != "L" && a[0] != "R") || !ParseNumber(a[1], x) || !ParseNumber(a[2], y) ||
        !std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1 || std::abs(y) > 1) {
        error = "expected L|R X Y, each of X and Y in -1..1 (y up)";
        return false;
    }
    const sh::PadStick stick = a[0] == "L" ? sh::PadStick::Left : sh::PadStick::Right;
    InputRouter::Of(run.engine).Route(InputEvent::Stick(stick, Vec2(float(x), float(y))));
    return true;
}

bool Look(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    double dx, dy;
    if (!ParseNumber(a[0], dx) || !ParseNumber(a[1], dy)) {
        error = "expected DX DY";
        return false;
    }
    run.engine.input().AddMouseDelta(Vec2(float(dx), float(dy)));
    run.engine.Frame();
    return true;
}

bool Wheel(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    double notches;
    if (!ParseNumber(a[0], notches)) {
        error = "expected N";
        return false;
    }
    run.engine.input().AddScroll(float(notches));
    run.engine.Frame();
    return true;
}

bool TurnTo(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    Vec3 point;
    if (!ParseVec3(a, 0, point)) {
        error = "expected X Y Z";
        return false;
    }
    Engine& e = run.engine;
    // Degrees per frame: a quick but human flick, so a half turn takes a few frames.
    constexpr float kStep = 20.f, kDone = 0.25f;
    for (int frame = 0; frame < 600; ++frame) {
        CameraControl* look = e.FindObjectOfType<CameraControl>();
        GameObject* player = look ? look->playerObj.Get() : nullptr;
        if (!player) {
            error = "no player's camera to turn";
            return false;
        }
        const Vec3 from = look->transform()->position();
        if (glm::length(point - from) < 1e-3f) {
            error = "the camera stands at the point it should face";
            return false;
        }
        const Vec3 want = glm::normalize(point - from);
        const Vec3 now = look->transform()->forward();
        const float yaw = Wrap(Heading(want) - Heading(now));
        const float pitch = Elevation(want) - Elevation(now);
        if (std::fabs(yaw) < kDone && std::fabs(pitch) < kDone) return true;
        const float sensitivity = LookSensitivity(player);
        // Mouse right turns right; mouse down (positive y) tilts the view down.
        e.input().AddMouseDelta(Vec2(std::clamp(yaw, -kStep, kStep) / sensitivity,
                                     -std::clamp(pitch, -kStep, kStep) / sensitivity));
        e.Frame();
        const Vec3 after = look->transform()->forward();
        const bool yawMoved = std::fabs(Wrap(Heading(after) - Heading(now))) > 1e-3f;
        const bool pitchMoved = std::fabs(Elevation(after) - Elevation(now)) > 1e-3f;
        // The view may be held at its pitch limit; facing the point's direction is then all
        // a player could do.
        if (!pitchMoved && std::fabs(yaw) < kDone) return true;
        if (!yawMoved && !pitchMoved) {
            error = "the view does not turn (is the player's input off?)";
            return false;
        }
    }
    error = "the view did not come to face the point";
    return false;
}

bool WalkTo(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    double x, z;
    if (!ParseNumber(a[0], x) || !ParseNumber(a[1], z)) {
        error = "expected X Z";
        return false;
    }
    Engine& e = run.engine;
    CameraControl* look = e.FindObjectOfType<CameraControl>();
    GameObject* player = look ? look->playerObj.Get() : nullptr;
    if (!player) {
        error = "no player to walk";
        return false;
    }
    const Ref<GameObject> body = player;
    const Vec2 goal{float(x), float(z)};
    auto flat = [&] {
        const Vec3 p = body.Get()->transform()->position();
        return Vec2(p.x, p.z);
    };
    double timeout = glm::length(goal - flat()) + 10;  // generous at walking pace
    if (a.size() >= 3) {
        const std::string& t = a[2];
        if (t.size() < 2 || t.back() != 's' || !ParseNumber(t.substr(0, t.size() - 1), timeout)) {
            error = "expected a timeout such as 5s, got '" + t + "'";
            return false;
        }
    }
    // Close enough for any trigger, and wider than one physics step of walking.
    constexpr float kArrived = 0.15f, kStep = 20.f;
    Input& in = e.input();
    // Walks with whatever key the forward action is bound to, as a player would.
    const KeyCode forward = in.KeyFor(InputAction::MoveForward);
    const double start = e.clock().unscaledTime;
    double progressAt = start;
    float best = glm::length(goal - flat());
    bool holding = false;
    auto stop = [&](std::string why) {
        if (holding) InputRouter::Of(e).RouteKey(forward, false);
        error = std::move(why);
        return error.empty();
    };
    while (true) {
        if (!body.Get()) return stop("the player is gone");
        const Vec2 to = goal - flat();
        const float distance = glm::length(to);
        if (distance < kArrived) return stop("");
        if (distance < best - 0.05f) {
            best = distance;
            progressAt = e.clock().unscaledTime;
        }
        const Vec3 p = body.Get()->transform()->position();
        const std::string where = "(" + FixedText(p.x) + ", " + FixedText(p.z) + ")";
        if (e.clock().unscaledTime - progressAt > 1.5)
            return stop("walking got stuck at " + where + ", " + FixedText(distance) +
                        " from the point (a wall in the way, or the player's input is off)");
        if (e.clock().unscaledTime - start > timeout)
            return stop("walking did not arrive in time; at " + where);
        if (e.quitRequested()) return stop("the game quit while walking");
        const float yaw = Wrap(glm::degrees(std::atan2(to.x, to.y)) -
                               Heading(body.Get()->transform()->forward()));
        // Turn on the spot first, then walk on, steering as a player does.
        if (std::fabs(yaw) > 0.2f)
            in.AddMouseDelta(Vec2(std::clamp(yaw, -kStep, kStep) / LookSensitivity(player), 0));
        const bool walk = std::fabs(yaw) < 30;
        if (walk != holding) {
            if (walk)
                InputRouter::Of(e).RouteKey(forward, true);
            else
                InputRouter::Of(e).RouteKey(forward, false);
            holding = walk;
        }
        e.Frame();
    }
}

bool Pointer(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    Vec2 p;
    if (!ScreenPoint(run, a, false, p, error)) return false;
    MovePointer(run.engine, p);
    return true;
}

bool Tap(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    Vec2 p;
    if (!ScreenPoint(run, a, true, p, error)) return false;
    Engine& e = run.engine;
    // In the window an overlay (the advert stand-in) takes a finger before the game does.
    if (Window* window = e.Get<Window>(); window && window->CanvasPointFiltered(p, true)) {
        window->CanvasPointFiltered(p, false);
        e.Frame();
        return true;
    }
    MovePointer(e, p);
    InputRouter::Of(e).RouteKey(KeyCode::Mouse0, true);
    e.Frame();
    InputRouter::Of(e).RouteKey(KeyCode::Mouse0, false);
    e.Frame();
    MovePointer(e, kOffScreen);  // the finger lifts: what it hovered is left
    return true;
}

// A finger on the drawn touch buttons goes through the router from the top, as the window's own
// finger events do, so whatever covers the button takes it first.
bool TouchButton(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    Engine& e = run.engine;
    Window* window = e.Get<Window>();
    if (!window) {
        error = "touch-button needs the window: the touch buttons are drawn by it";
        return false;
    }
    const std::string name = a[0];
    if (name != "action" && name != "jump") {
        error = "touch-button: '" + name + "' is no button (action or jump)";
        return false;
    }
    double hold = 0;
    if (a.size() > 1) {
        std::string s = a[1];
        if (!s.empty() && s.back() == 's') s.pop_back();
        char* end = nullptr;
        hold = std::strtod(s.c_str(), &end);
        if (s.empty() || *end || hold < 0) {
            error = "touch-button: '" + a[1] + "' is no time (e.g. 0.5s)";
            return false;
        }
    }
    const std::optional<Vec2> at = window->TouchButtonCentre(name);
    if (!at) {
        error = "touch-button: the touch buttons are not shown (no --touch, or a popup is open)";
        return false;
    }
    InputEvent finger;
    finger.type = InputEvent::Type::FingerDown;
    finger.finger = 7001;  // no real device numbers its fingers so
    finger.window = *at;
    finger.canvas = window->WindowToCanvas(*at);
    InputRouter::Of(e).Route(finger);
    e.Frame();
    for (double t = 0; t < hold; t += std::max(e.clock().unscaledDeltaTime, 1.0 / 240)) e.Frame();
    finger.type = InputEvent::Type::FingerUp;
    InputRouter::Of(e).Route(finger);
    e.Frame();
    return true;
}

bool Tap2(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    return Finger2Down(run, a, error) && Finger2Up(run, error);
}

bool Pointer2Down(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    return Finger2Down(run, a, error);
}

bool Pointer2Up(ScenarioRun& run, ScenarioArgs&, std::string& error) {
    return Finger2Up(run, error);
}

bool Click(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    GameObject* o = Reachable(run, a, error);
    if (!o) return false;
    if (Button* b = o->GetComponent<Button>(); b && !b->IsInteractable()) {
        error = "the button '" + a[0] + "' is not interactable";
        return false;
    }
    // A real tap's events (enter, down, up, click, leave), through the event system.
    if (!ClickObject(run.engine, o)) {
        error = "'" + a[0] + "' takes no tap (no button or pointer handler)";
        return false;
    }
    return true;
}

bool PointerEnter(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    return SendPointer(run, a, error, "pointer-enter", PointerEvent::Enter);
}
bool PointerExit(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    return SendPointer(run, a, error, "pointer-exit", PointerEvent::Exit);
}
bool PointerDown(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    return SendPointer(run, a, error, "pointer-down", PointerEvent::Down);
}
bool PointerUp(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    return SendPointer(run, a, error, "pointer-up", PointerEvent::Up);
}

}  // namespace sh::scenario
