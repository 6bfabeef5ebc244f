// The router's walk over its layers, press ownership, and its built-in UI and game layers.
#include "platform/render/InputRouter.h"

#include "platform/ui/EventSystem.h"
#include "platform/ui/PadFocus.h"

#include <algorithm>
#include <cmath>

namespace sh {

InputEvent InputEvent::Key(KeyCode k, bool down) {
    InputEvent e;
    const bool button = k == KeyCode::Mouse0 || k == KeyCode::Mouse1 || k == KeyCode::Mouse2;
    e.type =
        button ? (down ? Type::ButtonDown : Type::ButtonUp) : (down ? Type::KeyDown : Type::KeyUp);
    e.key = k;
    return e;
}

InputEvent InputEvent::Button(KeyCode k, bool down, Vec2 canvas) {
    InputEvent e = Key(k, down);
    e.canvas = canvas;
    return e;
}

InputEvent InputEvent::Stick(PadStick stick, Vec2 raw) {
    InputEvent e;
    e.type = Type::PadStick;
    e.stick = stick;
    e.delta = raw;
    return e;
}

InputRouter& InputRouter::Of(Engine& engine) {
    if (InputRouter* r = engine.Get<InputRouter>()) return *r;
    return *engine.Install(std::make_shared<InputRouter>(engine));
}

InputRouter::InputRouter(Engine& engine) : engine_(engine) {
    Add({"ui", InputLayerOrder::Ui, [this](const InputEvent& e) { return UiOffer(e); }, nullptr});
    Add({"pad", InputLayerOrder::Pad, [this](const InputEvent& e) { return PadOffer(e); },
         nullptr});
    Add({"game", InputLayerOrder::Game, [this](const InputEvent& e) { return GameOffer(e); },
         nullptr});
}

void InputRouter::Add(InputLayer layer) {
    Remove(layer.name);
    auto at = std::upper_bound(
        layers_.begin(), layers_.end(), layer.order,
        [](InputLayerOrder order, const InputLayer& l) { return int(order) < int(l.order); });
    layers_.insert(at, std::move(layer));
}

void InputRouter::Remove(const std::string& name) {
    std::erase_if(layers_, [&](const InputLayer& l) { return l.name == name; });
}

InputRouter::PressId InputRouter::IdOf(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown:
        case T::KeyUp:
            return {T::KeyDown, e.key == KeyCode::None ? 100000 + e.scancode : int(e.key)};
        case T::ButtonDown:
        case T::ButtonUp:
            return {T::ButtonDown, int(e.key)};
        default:
            return {T::FingerDown, int(e.finger)};
    }
}

std::string InputRouter::Route(const InputEvent& e) {
    const bool ownedKind = e.IsPress() || e.IsRelease() || e.type == InputEvent::Type::FingerMotion;
    if (ownedKind && !e.IsPress()) {
        const PressId id = IdOf(e);
        auto it = owners_.find(id);
        if (it != owners_.end()) {
            const std::string owner = it->second;
            if (e.IsRelease()) owners_.erase(it);
            for (const InputLayer& l : layers_)
                if (l.name == owner) {
                    if (l.offer) l.offer(e);
                    return owner;
                }
            // The owner went away with the press held: nobody else may take half of it.
            return "";
        }
        // A finger's move or a release whose press nobody took is nobody's either; a key or
        // button let go that was never pressed here still lets go of the game's key.
        if (e.type == InputEvent::Type::FingerMotion || e.type == InputEvent::Type::FingerUp)
            return "";
        return GameOffer(e) ? "game" : "";
    }
    // Offered in order; a layer may add or remove layers from its handler, so walk a copy.
    const std::vector<InputLayer> layers = layers_;
    for (const InputLayer& l : layers) {
        if (!l.offer || !l.offer(e)) continue;
        if (e.IsPress()) owners_[IdOf(e)] = l.name;
        return l.name;
    }
    return "";
}

void InputRouter::Route(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) Route(e);
}

bool InputRouter::OfferAbove(const InputEvent& e, InputLayerOrder order) {
    const std::vector<InputLayer> layers = layers_;
    for (const InputLayer& l : layers)
        if (int(l.order) < int(order) && l.offer && l.offer(e)) return true;
    return false;
}

std::string InputRouter::RouteKey(KeyCode key, bool down) {
    return Route(InputEvent::Button(key, down, engine_.input().pointer()));
}

bool InputRouter::MouseLook() const {
    const Input& in = engine_.input();
    if (!in.mouseLookRequested() || in.GetKey(KeyCode::LeftAlt)) return false;
    for (const InputLayer& l : layers_)
        if (l.freesPointer && l.freesPointer()) return false;
    return true;
}

bool InputRouter::UiOffer(const InputEvent& e) {
    using T = InputEvent::Type;
    Input& in = engine_.input();
    switch (e.type) {
        case T::Motion:
            // While the mouse steers the view the pointer rests mid-screen: moves are looks.
            if (captured_) return false;
            in.SetPointer(e.canvas);
            return false;
        case T::ButtonDown:
        case T::FingerDown:
            if (e.type == T::ButtonDown && e.key != KeyCode::Mouse0) return false;
            if (captured_ && e.type == T::ButtonDown) return false;
            in.SetPointer(e.canvas);
            // A press on the UI is the UI's, even on a button switched off: never also a shot.
            if (!RaycastUi(engine_, e.canvas)) return false;
            in.PressPointer();
            return true;
        case T::FingerMotion:
            in.SetPointer(e.canvas);
            return true;
        case T::ButtonUp:
        case T::FingerUp:
            // Only a press this layer took comes back here.
            in.SetPointer(e.canvas);
            in.ReleasePointer();
            return true;
        default:
            return false;
    }
}

bool InputRouter::GameOffer(const InputEvent& e) {
    using T = InputEvent::Type;
    Input& in = engine_.input();
    switch (e.type) {
        case T::KeyDown:
        case T::ButtonDown:
            if (e.key == KeyCode::None) return false;
            in.PressKey(e.key);
            return true;
        case T::KeyUp:
        case T::ButtonUp:
            if (e.key == KeyCode::None) return false;
            in.ReleaseKey(e.key);
            return true;
        case T::Motion:
            if (!captured_) return false;
            in.AddMouseDelta(e.delta);
            return true;
        case T::Wheel:
            in.AddScroll(e.wheel);
            return true;
        case T::PadStick:
            in.SetStick(e.stick, ShapeStick(e.delta, kPadStickDeadZone, kPadStickCurve));
            return true;
        default:
            return false;
    }
}

bool InputRouter::PadOffer(const InputEvent& e) {
    using T = InputEvent::Type;
    Input& in = engine_.input();
    const bool stick = e.type == T::PadStick;
    if (!stick && !IsPadKey(e.key)) return false;
    // A resting stick drifts; only a tilt past the dead zone says the pad is in use (SetStick).
    if (!stick) in.SetPadLastUsed(true);
    // Only a press this layer took comes back as a release.
    if (e.IsRelease()) return true;
    // While the view is steered the pad plays; the UI's focus is for menus and popups.
    PadFocus& focus = PadFocus::Of(engine_);
    if (in.mouseLookRequested() || !focus.HasTargets()) {
        stickSteered_ = false;
        return false;
    }
    if (stick) {
        if (e.stick != PadStick::Left) return false;
        // One step per tilt: the stick must come back towards the middle before the next.
        const Vec2 v = ShapeStick(e.delta, kPadStickDeadZone, 1);
        in.SetStick(PadStick::Left, Vec2(0, 0));
        if (glm::length(v) < 0.3f) {
            stickSteered_ = false;
            return true;
        }
        if (stickSteered_ || glm::length(v) < 0.6f) return true;
        stickSteered_ = true;
        const MoveDirection d = std::abs(v.x) > std::abs(v.y)
                                    ? (v.x > 0 ? MoveDirection::Right : MoveDirection::Left)
                                    : (v.y > 0 ? MoveDirection::Up : MoveDirection::Down);
        focus.Move(d);
        return true;
    }
    const auto arrow = [&](MoveDirection d, KeyCode key) {
        // Up and down also scroll a list, as the arrow keys do: the task list's rows are not
        // buttons, so the focus alone would never bring the rows below into view. Left and
        // right only step a slider, which the focus already does.
        const bool moved = focus.Move(d);
        if (moved && (d == MoveDirection::Left || d == MoveDirection::Right)) return;
        in.PressKey(key);
        in.ReleaseKey(key);
    };
    switch (e.key) {
        case KeyCode::PadUp:
            arrow(MoveDirection::Up, KeyCode::UpArrow);
            return true;
        case KeyCode::PadDown:
            arrow(MoveDirection::Down, KeyCode::DownArrow);
            return true;
        case KeyCode::PadLeft:
            arrow(MoveDirection::Left, KeyCode::LeftArrow);
            return true;
        case KeyCode::PadRight:
            arrow(MoveDirection::Right, KeyCode::RightArrow);
            return true;
        case KeyCode::PadA:
            focus.Press();
            return true;
        case KeyCode::PadB:
            focus.Back();
            return true;
        default:
            // Start still pauses and resumes, Y still opens the task list.
            return false;
    }
}

}  // namespace sh
