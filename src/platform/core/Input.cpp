/*
 * Turns key, pointer, stick and mouse events that arrive between frames into a stable snapshot for
 * one frame, and maps keys to names, labels and actions. Press and release calls only write the
 * pending arrays. BeginFrame copies those into the down, up and held arrays that the getters read,
 * so an event shows nothing to the game until the next BeginFrame. Sticks skip this step and
 * change at once. Action queries walk the binding table and ask about each key bound to the
 * action, and the same table gives the key a prompt names, chosen by whether the pad was the last
 * device used.
 */
#include "platform/core/Input.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sh {

namespace {
// Indexed by KeyCode value, so the order must follow the enum. The assert below compares only the
// counts: two swapped names would still compile.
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
                                       "Mouse1",      "Mouse2",
                                       "PadA",        "PadB",
                                       "PadX",        "PadY",
                                       "PadBack",     "PadStart",
                                       "PadLB",       "PadRB",
                                       "PadLT",       "PadRT",
                                       "PadUp",       "PadDown",
                                       "PadLeft",     "PadRight"};
static_assert(std::size(kNames) == static_cast<size_t>(KeyCode::Count));
}  // namespace

// A value outside the table, Count included, gives "None". A negative one becomes a huge size_t
// and fails the same bounds test.
std::string_view KeyName(KeyCode k) {
    const auto i = static_cast<size_t>(k);
    return i < std::size(kNames) ? kNames[i] : "None";
}

// The search starts at 1, so the text "None" gives nullopt just as an unknown name does. The match
// is exact, case included.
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
        case KeyCode::PadBack:
            return "Back";
        case KeyCode::PadStart:
            return "Start";
        case KeyCode::PadUp:
            return "D-pad up";
        case KeyCode::PadDown:
            return "D-pad down";
        case KeyCode::PadLeft:
            return "D-pad left";
        case KeyCode::PadRight:
            return "D-pad right";
        default:
            break;
    }
    // Keys without a label of their own start from their table name. The length test of 6 lets
    // only the digit keys through to the cut below.
    const std::string_view name = KeyName(k);
    // "Alpha1" is the 1 key.
    if (name.size() == 6 && name.substr(0, 5) == "Alpha") return name.substr(5);
    // "PadA" is the pad's A, "PadRT" its right trigger.
    if (IsPadKey(k)) return name.substr(3);
    return name;
}

// Relies on the pad's buttons standing together in the enum from PadA to PadRight; a pad key added
// outside that run would be taken for a keyboard key.
bool IsPadKey(KeyCode k) {
    return int(k) >= int(KeyCode::PadA) && int(k) <= int(KeyCode::PadRight);
}

Vec2 ShapeStick(Vec2 raw, float deadZone, float curve) {
    if (!std::isfinite(raw.x) || !std::isfinite(raw.y)) return {0, 0};
    // A diagonal such as (1, 1) has length 1.41, so it is cut to 1 before shaping.
    const float length = std::min(glm::length(raw), 1.0f);
    // The cap at 0.95 keeps the divisor below from reaching zero.
    deadZone = std::clamp(deadZone, 0.0f, 0.95f);
    // This also catches a length of zero, which normalize could not turn into a direction.
    if (length <= deadZone) return {0, 0};
    // With dead zone 0.2 and curve 2, a raw (0.6, 0) gives past = 0.4 / 0.8 = 0.5 and shaped =
    // 0.25, so the result is (0.25, 0).
    const float past = (length - deadZone) / (1 - deadZone);
    const float shaped = std::pow(past, curve > 0 ? curve : 1.0f);
    return glm::normalize(raw) * shaped;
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

// Order matters within an action: KeyFor and PromptKeyFor take the first match, so Tasks is
// prompted as Tab although T works too. Built once on first use; each Input starts with its own
// copy.
const std::vector<Binding>& DefaultBindings() {
    static const std::vector<Binding> kBindings = {
        {InputAction::MoveForward, KeyCode::W},
        {InputAction::MoveBack, KeyCode::S},
        {InputAction::MoveLeft, KeyCode::A},
        {InputAction::MoveRight, KeyCode::D},
        {InputAction::Jump, KeyCode::Space},
        {InputAction::Run, KeyCode::LeftShift},
        {InputAction::Interact, KeyCode::Q},
        {InputAction::PickUp, KeyCode::E},
        {InputAction::Drop, KeyCode::G},
        {InputAction::Throw, KeyCode::Mouse0},
        {InputAction::Tasks, KeyCode::Tab},
        {InputAction::Tasks, KeyCode::T},
        {InputAction::Hint, KeyCode::H},
        {InputAction::Pause, KeyCode::Escape},
        // The pad: X both opens the door in front and takes what is offered, as touch's one
        // action button does. The sticks walk and look; the d-pad moves the UI's focus.
        {InputAction::Jump, KeyCode::PadA},
        {InputAction::Interact, KeyCode::PadX},
        {InputAction::PickUp, KeyCode::PadX},
        {InputAction::Drop, KeyCode::PadB},
        {InputAction::Throw, KeyCode::PadRightTrigger},
        {InputAction::Tasks, KeyCode::PadY},
        {InputAction::Hint, KeyCode::PadBack},
        {InputAction::Pause, KeyCode::PadStart},
        {InputAction::Run, KeyCode::PadLeftShoulder},
    };
    return kBindings;
}

bool Input::GetAction(InputAction a) const {
    for (const Binding& b : bindings_)
        if (b.action == a && GetKey(b.key)) return true;
    return false;
}

// Keys count separately: with Tab held, pressing T reports Tasks as down again. Likewise
// GetActionUp is true when one of them is released while the other still holds the action.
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
        if (b.action == a && !IsPadKey(b.key)) return b.key;
    return KeyCode::None;
}

// An action with no pad key falls back to the keyboard's: MoveForward still prompts W while the
// pad is in use.
KeyCode Input::PromptKeyFor(InputAction a) const {
    if (padLast_)
        for (const Binding& b : bindings_)
            if (b.action == a && IsPadKey(b.key)) return b.key;
    return KeyFor(a);
}

void Input::SetStick(PadStick s, Vec2 shaped) {
    sticks_[static_cast<size_t>(s)] = shaped;
    // A stick back at centre stores its zero but does not claim the prompts, so letting go of it
    // leaves the last device as it was.
    if (shaped.x != 0 || shaped.y != 0) padLast_ = true;
}

void Input::PressPointer() {
    pendingPointerDown_ = true;
    pendingPointerHeld_ = true;
}

void Input::ReleasePointer() {
    pendingPointerUp_ = true;
    pendingPointerHeld_ = false;
}

// Mouse buttons are KeyCodes too, so they also come through here and turn prompts away from the
// pad. The key indexes the arrays unchecked and must be below Count.
void Input::PressKey(KeyCode k) {
    padLast_ = IsPadKey(k);
    pendingDown_[Idx(k)] = true;
    pendingHeld_[Idx(k)] = true;
}

// The pending down flag is left set, so a tap that ends before the next frame is not lost.
void Input::ReleaseKey(KeyCode k) {
    pendingUp_[Idx(k)] = true;
    pendingHeld_[Idx(k)] = false;
}

// Must run before the game reads input for the frame. Held is worked out while the pending down
// and up flags are still set; clearing them earlier would lose quick taps. The pending held flags
// are not cleared, since they carry a key that stays down from frame to frame.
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
    // Movement adds up between frames and is handed over whole, then starts again from zero, so
    // each delta is seen for one frame only.
    frameMouseDelta_ = mouseDelta_;
    mouseDelta_ = {0, 0};
    frameScroll_ = scroll_;
    scroll_ = 0;
}

}  // namespace sh
