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

std::string_view KeyLabel(KeyCode k) {
    switch (k) {
        case KeyCode::Escape:
            return "Esc";
        case KeyCode::LeftShift:
        case KeyCode::RightShift:
            return "Shift";
        case KeyCode::LeftAlt:
            return "Alt";
        case KeyCode::Mouse0:
            return "LMB";
        case KeyCode::Mouse1:
            return "RMB";
        default:
            break;
    }
    const std::string_view name = KeyName(k);
    // "Alpha1" is the 1 key.
    if (name.size() == 6 && name.substr(0, 5) == "Alpha") return name.substr(5);
    return name;
}

namespace {
constexpr std::string_view kActionNames[] = {
    "MoveForward", "MoveBack", "MoveLeft", "MoveRight", "Jump", "Run",  "Interact",
    "PickUp",      "Drop",     "Throw",    "Tasks",     "Hint", "Pause"};
static_assert(std::size(kActionNames) == static_cast<size_t>(InputAction::Count));
}  // namespace

std::string_view InputActionName(InputAction a) {
    const auto i = static_cast<size_t>(a);
    return i < std::size(kActionNames) ? kActionNames[i] : "None";
}

std::optional<InputAction> InputActionFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kActionNames); ++i)
        if (kActionNames[i] == name) return static_cast<InputAction>(i);
    return std::nullopt;
}

const std::vector<Binding>& DefaultBindings() {
    static const std::vector<Binding> kBindings = {
        {InputAction::MoveForward, KeyCode::W}, {InputAction::MoveBack, KeyCode::S},
        {InputAction::MoveLeft, KeyCode::A},    {InputAction::MoveRight, KeyCode::D},
        {InputAction::Jump, KeyCode::Space},    {InputAction::Run, KeyCode::LeftShift},
        {InputAction::Interact, KeyCode::Q},    {InputAction::PickUp, KeyCode::E},
        {InputAction::Drop, KeyCode::G},        {InputAction::Throw, KeyCode::Mouse0},
        {InputAction::Tasks, KeyCode::Tab},     {InputAction::Tasks, KeyCode::T},
        {InputAction::Hint, KeyCode::H},        {InputAction::Pause, KeyCode::Escape},
    };
    return kBindings;
}

bool Input::GetAction(InputAction a) const {
    for (const Binding& b : bindings_)
        if (b.action == a && GetKey(b.key)) return true;
    return false;
}

bool Input::GetActionDown(InputAction a) const {
    for (const Binding& b : bindings_)
        if (b.action == a && GetKeyDown(b.key)) return true;
    return false;
}

bool Input::GetActionUp(InputAction a) const {
    for (const Binding& b : bindings_)
        if (b.action == a && GetKeyUp(b.key)) return true;
    return false;
}

KeyCode Input::KeyFor(InputAction a) const {
    for (const Binding& b : bindings_)
        if (b.action == a) return b.key;
    return KeyCode::None;
}

void Input::PressPointer() {
    pendingPointerDown_ = true;
    pendingPointerHeld_ = true;
}

void Input::ReleasePointer() {
    pendingPointerUp_ = true;
    pendingPointerHeld_ = false;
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
    pointerDown_ = pendingPointerDown_;
    pointerUp_ = pendingPointerUp_;
    pointerHeld_ = pendingPointerHeld_ || (pendingPointerDown_ && pendingPointerUp_);
    pendingPointerDown_ = pendingPointerUp_ = false;
    lookRequested_ = freeRequested_ = false;
    pendingDown_.fill(false);
    pendingUp_.fill(false);
    frameMouseDelta_ = mouseDelta_;
    mouseDelta_ = {0, 0};
    frameScroll_ = scroll_;
    scroll_ = 0;
}

}  // namespace sh
