// Keyboard and mouse state for this frame: down, held and up; pointer position; cursor; and
// the game's actions read through one binding table. The window's input router fills it from
// SDL, the scenario driver from its script through the same router.
#pragma once

#include "platform/core/Math.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

enum class KeyCode : int {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Mouse0,
    Mouse1,
    Mouse2,
    // A gamepad's buttons, named as SDL's game controller layout names them (A at the bottom).
    PadA,
    PadB,
    PadX,
    PadY,
    PadBack,
    PadStart,
    PadLeftShoulder,
    PadRightShoulder,
    PadLeftTrigger,
    PadRightTrigger,
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
    Count
};

// Whether the key is one of a gamepad's buttons.
bool IsPadKey(KeyCode k);

// The two sticks of a gamepad.
enum class PadStick : int { Left = 0, Right = 1 };

// What a stick's raw position (each axis -1..1) does: nothing inside the dead zone (a resting
// stick drifts), then 0..1 again from its edge, raised to `curve` so small tilts aim finely
// and a full tilt is full speed. The direction is kept; the length never passes 1.
Vec2 ShapeStick(Vec2 raw, float deadZone, float curve);
inline constexpr float kPadStickDeadZone = 0.2f;
inline constexpr float kPadStickCurve = 2.0f;

std::string_view KeyName(KeyCode k);
std::optional<KeyCode> KeyFromName(std::string_view name);
// How a key is printed on screen, in prompts and on buttons ("E", "Tab", "Esc", "LMB").
std::string_view KeyLabel(KeyCode k);

// What the player does, whatever the device. Look is the mouse delta (mouseDelta()); the rest
// are buttons. Touch and a gamepad feed the same actions through bindings of their own.
enum class InputAction : int {
    MoveForward = 0,
    MoveBack,
    MoveLeft,
    MoveRight,
    Jump,
    Run,
    Interact,  // open or close the door in front
    PickUp,    // take what is offered
    Drop,
    Throw,  // held charges, released throws (and fires in the levels)
    Tasks,
    Hint,
    Pause,
    Count
};

std::string_view InputActionName(InputAction a);
std::optional<InputAction> InputActionFromName(std::string_view name);

struct Binding {
    InputAction action;
    KeyCode key;
};

// The controls on a PC and a gamepad; the first key bound to an action is the one prompts name,
// the first of the pad's when the pad was the last input.
const std::vector<Binding>& DefaultBindings();

class Input {
public:
    // Front ends call these between frames.
    void PressKey(KeyCode k);
    void ReleaseKey(KeyCode k);
    void SetPointer(Vec2 p) { pointer_ = p; }
    void AddMouseDelta(Vec2 d) {
        mouseDelta_ += d;
        if (d.x != 0 || d.y != 0) padLast_ = false;
    }
    void AddScroll(float s) { scroll_ += s; }

    // The game reads these during the frame.
    bool GetKey(KeyCode k) const { return held_[Idx(k)]; }
    bool GetKeyDown(KeyCode k) const { return down_[Idx(k)]; }
    bool GetKeyUp(KeyCode k) const { return up_[Idx(k)]; }
    bool GetMouseButton(int b) const { return GetKey(MouseKey(b)); }
    bool GetMouseButtonDown(int b) const { return GetKeyDown(MouseKey(b)); }
    bool GetMouseButtonUp(int b) const { return GetKeyUp(MouseKey(b)); }
    Vec2 pointer() const { return pointer_; }
    Vec2 mouseDelta() const { return frameMouseDelta_; }
    float scroll() const { return frameScroll_; }

    // The UI's own pointer button: a press the router gave the UI (it landed on a button or a
    // panel) goes here and never reaches the game's keys, so a tap on the HUD is no shot. The
    // UI also reads Mouse0, the game's button, so a press on nothing still clears its focus.
    void PressPointer();
    void ReleasePointer();
    bool GetPointer() const { return GetKey(KeyCode::Mouse0) || pointerHeld_; }
    bool GetPointerDown() const { return GetKeyDown(KeyCode::Mouse0) || pointerDown_; }
    bool GetPointerUp() const { return GetKeyUp(KeyCode::Mouse0) || pointerUp_; }

    // Actions through the binding table: held, pressed this frame, released this frame.
    bool GetAction(InputAction a) const;
    bool GetActionDown(InputAction a) const;
    bool GetActionUp(InputAction a) const;
    // The keyboard's or mouse's key for the action (the first bound); None when nothing is bound.
    KeyCode KeyFor(InputAction a) const;
    // The key a prompt names: the pad's button when the pad was the last input, else KeyFor.
    KeyCode PromptKeyFor(InputAction a) const;

    // A gamepad's sticks, shaped (ShapeStick): the left one walks, the right one looks, read
    // alongside the keys and the mouse. Each holds its last value until the pad moves it.
    void SetStick(PadStick stick, Vec2 shaped);
    Vec2 stick(PadStick s) const { return sticks_[static_cast<size_t>(s)]; }
    // True from a pad's button or stick until the next key, mouse button or mouse move.
    bool padLastUsed() const { return padLast_; }
    void SetPadLastUsed(bool pad) { padLast_ = pad; }
    const std::vector<Binding>& bindings() const { return bindings_; }
    void SetBindings(std::vector<Binding> bindings) { bindings_ = std::move(bindings); }

    // The first-person view asks each frame to be steered by the mouse; anything that needs
    // the pointer (a popup that stops play, a menu) asks for it free, and free wins. Both are
    // forgotten at the next frame's input phase, so what stops asking lets go.
    void RequestMouseLook() { lookRequested_ = true; }
    void RequestFreePointer() { freeRequested_ = true; }
    bool mouseLookRequested() const { return lookRequested_ && !freeRequested_; }

    bool cursorVisible = true;
    bool cursorLocked = false;

    // The engine calls this once per frame, at the input phase: presses and releases since the
    // last frame become this frame's down and up.
    void BeginFrame();

private:
    static size_t Idx(KeyCode k) { return static_cast<size_t>(k); }
    static KeyCode MouseKey(int b) { return static_cast<KeyCode>(int(KeyCode::Mouse0) + b); }
    static constexpr size_t kCount = static_cast<size_t>(KeyCode::Count);
    std::array<bool, kCount> held_{}, down_{}, up_{};
    std::array<bool, kCount> pendingDown_{}, pendingUp_{}, pendingHeld_{};
    Vec2 pointer_{0, 0};
    Vec2 mouseDelta_{0, 0}, frameMouseDelta_{0, 0};
    float scroll_ = 0, frameScroll_ = 0;
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    bool pendingPointerDown_ = false, pendingPointerUp_ = false, pendingPointerHeld_ = false;
    bool lookRequested_ = false, freeRequested_ = false;
    std::array<Vec2, 2> sticks_{Vec2(0, 0), Vec2(0, 0)};
    bool padLast_ = false;
    std::vector<Binding> bindings_ = DefaultBindings();
};

}  // namespace sh
