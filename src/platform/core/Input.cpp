#include "platform/core/Input.h"

#include <string>

namespace sh {

namespace {
constexpr std::string_view kNames[] = {"None",        "A",
                                       "B",           "C",
                                       "D",           "E",
                                       "F",           "G",
                                       "H",           "I",
                                       "J",           "K",
                                       "L",           "M",
                                       "N",           "O",
                                       "P",           "Q",
                                       "R",           "S",
                                       "T",           "U",
                                       "V",           "W",
                                       "X",           "Y",
                                       "Z",           "Alpha0",
                                       "Alpha1",      "Alpha2",
                                       "Alpha3",      "Alpha4",
                                       "Alpha5",      "Alpha6",
                                       "Alpha7",      "Alpha8",
                                       "Alpha9",      "Space",
                                       "Return",      "Escape",
                                       "Tab",         "Backspace",
                                       "LeftShift",   "RightShift",
                                       "LeftControl", "RightControl",
                                       "LeftAlt",     "UpArrow",
                                       "DownArrow",   "LeftArrow",
                                       "RightArrow",  "Mouse0",
                                       "Mouse1",      "Mouse2"};
static_assert(std::size(kNames) == static_cast<size_t>(KeyCode::Count));
}  // namespace

std::string_view KeyName(KeyCode k) {
    const auto i = static_cast<size_t>(k);
    return i < std::size(kNames) ? kNames[i] : "None";
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

void Input::PressKey(KeyCode k) {
    pendingDown_[Idx(k)] = true;
    pendingHeld_[Idx(k)] = true;
}

void Input::ReleaseKey(KeyCode k) {
    pendingUp_[Idx(k)] = true;
    pendingHeld_[Idx(k)] = false;
}

void Input::BeginFrame() {
    down_ = pendingDown_;
    up_ = pendingUp_;
    for (size_t i = 0; i < kCount; ++i) {
        // A press and release between two frames still shows as held for that one frame.
        held_[i] = pendingHeld_[i] || (pendingDown_[i] && pendingUp_[i]);
    }
    if (down_[Idx(KeyCode::Mouse0)]) pointerPressTaken_ = false;
    pendingDown_.fill(false);
    pendingUp_.fill(false);
    frameMouseDelta_ = mouseDelta_;
    mouseDelta_ = {0, 0};
    frameScroll_ = scroll_;
    scroll_ = 0;
}

}  // namespace sh
