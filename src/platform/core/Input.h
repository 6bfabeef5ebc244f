// Keyboard and mouse state for this frame: down, held and up; pointer position; cursor.
// The window fills it from SDL, the scenario driver from its script.
#pragma once

#include "platform/core/Math.h"

#include <array>
#include <optional>
#include <string_view>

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
    Count
};

std::string_view KeyName(KeyCode k);
std::optional<KeyCode> KeyFromName(std::string_view name);

class Input {
public:
    // Front ends call these between frames.
    void PressKey(KeyCode k);
    void ReleaseKey(KeyCode k);
    void SetPointer(Vec2 p) { pointer_ = p; }
    void AddMouseDelta(Vec2 d) { mouseDelta_ += d; }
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

    // The UI calls this when the pointer's button went down on one of its targets (a button, a
    // panel): the press is the UI's, and the game's own uses of that button (a gun's trigger)
    // leave it alone until it is let go. Each new press starts as nobody's.
    void TakePointerPress() { pointerPressTaken_ = true; }
    bool pointerPressTaken() const { return pointerPressTaken_; }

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
    bool pointerPressTaken_ = false;
};

}  // namespace sh
