// The one place that decides who an input belongs to. The window turns SDL's events into one
// ordered list of InputEvents (the scenario driver and the bots push the same events), and the
// router offers each in turn to the layers, topmost first: the developer overlay, the advert
// stand-in, the UI, the touch controls and the game's actions. A layer takes an event or passes
// it on; the layer that took a press keeps its release (and a finger's moves), wherever the
// pointer went and whatever opened in between, so no press is ever half one layer's and half
// another's. The UI and game layers are built in; the window and its front end add the rest.
#pragma once

#include "platform/core/Core.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sh {

struct InputEvent {
    enum class Type {
        KeyDown,
        KeyUp,
        ButtonDown,  // a mouse button; `key` is Mouse0..Mouse2
        ButtonUp,
        Motion,  // the mouse moved: `window`, `canvas` where it is, `delta` how far (y up)
        Wheel,
        FingerDown,
        FingerMotion,
        FingerUp,
        PadStick,  // a gamepad's stick moved: `stick` which, `delta` its raw position (y up)
    };
    Type type = Type::KeyDown;
    KeyCode key = KeyCode::None;
    int scancode = -1;  // the device's own code, for layers that know keys the game has none for
    long finger = 0;
    Vec2 window{0, 0};  // window pixels, y down, as the device reports them
    Vec2 canvas{0, 0};  // canvas pixels, y up, as the UI counts
    Vec2 delta{0, 0};
    float wheel = 0;
    PadStick stick = PadStick::Left;

    bool IsPress() const {
        return type == Type::KeyDown || type == Type::ButtonDown || type == Type::FingerDown;
    }
    bool IsRelease() const {
        return type == Type::KeyUp || type == Type::ButtonUp || type == Type::FingerUp;
    }

    static InputEvent Key(KeyCode k, bool down);
    // A mouse button at a canvas point (the window also fills `window`).
    static InputEvent Button(KeyCode k, bool down, Vec2 canvas);
    static InputEvent Stick(PadStick stick, Vec2 raw);
};

// Layers in the order they are offered events; a lower number sees an event first. The pad's
// layer moves the UI's focus while the UI, not the view, wants the input (a menu, a popup);
// otherwise its buttons and sticks fall through to the game's actions. The touch action
// buttons sit between it and the game, feeding the same binding table.
enum class InputLayerOrder : int {
    Overlay = 0,
    Advert = 10,
    Ui = 20,
    Pad = 25,
    Touch = 30,
    Game = 40
};

struct InputLayer {
    std::string name;
    InputLayerOrder order = InputLayerOrder::Game;
    // True: the layer took the event and no layer below sees it.
    std::function<bool(const InputEvent&)> offer;
    // True while the layer needs the pointer free (an open overlay, a full-screen advert): the
    // mouse does not steer the view then. Optional.
    std::function<bool()> freesPointer;
};

class InputRouter {
public:
    // The engine's router, installed with its UI and game layers on first use.
    static InputRouter& Of(Engine& engine);

    explicit InputRouter(Engine& engine);

    // Adds or replaces the layer of that name.
    void Add(InputLayer layer);
    void Remove(const std::string& name);

    // Offers one event; the name of the layer that took it ("" when none did).
    std::string Route(const InputEvent& event);
    void Route(const std::vector<InputEvent>& events);
    // A key or a mouse button (at the pointer, where the UI counts it), as the scenario driver
    // and the bots press them.
    std::string RouteKey(KeyCode key, bool down);
    // Offers an event only to the layers above `order` (the overlay and the adverts above the
    // UI), keeping no press: a scripted tap asks whether something covering the UI takes it.
    bool OfferAbove(const InputEvent& event, InputLayerOrder order);

    // Whether the mouse steers the view: the game asked for it this frame, Left Alt is not
    // held, and no layer needs the pointer free.
    bool MouseLook() const;
    // The window says whether the pointer is captured now (relative mode): the UI then ignores
    // the mouse, and its moves are looks.
    void SetPointerCaptured(bool captured) { captured_ = captured; }
    bool pointerCaptured() const { return captured_; }

private:
    struct PressId {
        InputEvent::Type kind;  // KeyDown, ButtonDown or FingerDown
        int code;               // key, button or finger
        bool operator<(const PressId& o) const {
            return kind != o.kind ? kind < o.kind : code < o.code;
        }
    };
    static PressId IdOf(const InputEvent& e);
    bool UiOffer(const InputEvent& e);
    bool GameOffer(const InputEvent& e);
    bool PadOffer(const InputEvent& e);

    Engine& engine_;
    std::vector<InputLayer> layers_;  // sorted by order, stable
    std::map<PressId, std::string> owners_;
    bool captured_ = false;
    bool stickSteered_ = false;  // the left stick moved the focus and has not come back yet
};

}  // namespace sh
