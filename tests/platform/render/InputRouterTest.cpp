// The input router: which layer takes which event, that a press and its release stay with one
// layer whatever opens in between, and that a click made between two frames is still whole.
#include "platform/render/InputRouter.h"

#include "platform/ui/EventSystem.h"
#include "platform/ui/PadFocus.h"
#include "platform/ui/Ui.h"
#include "support/UiPieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sh::test {
namespace {

constexpr int kF1 = 58;  // SDL's scancode, which the overlay knows and the game has no key for
const Vec2 kOnButton{150, 150}, kOpenScreen{900, 500};

class Router : public ::testing::Test {
protected:
    Router() {
        engine.logger().SetEcho(false);
        EventSystem::Install(engine);
        GameObject* canvas = GameObject::Create(engine, "Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        button = UiPicture("Tasks", canvas, 100, 100, 200, 100);
        button->AddComponent<Button>();
        RecordPointer(button, events);
        // Stand-ins for the window's layers: an overlay that takes F1 and, while open, the
        // mouse; a touch layer that takes every finger that reaches it.
        router().Add({"overlay", InputLayerOrder::Overlay,
                      [this](const InputEvent& e) {
                          if (e.scancode == kF1) return true;
                          const bool mouse = e.type == InputEvent::Type::ButtonDown ||
                                             e.type == InputEvent::Type::Wheel;
                          return overlayOpen && mouse;
                      },
                      [this] { return overlayOpen; }});
        router().Add({"touch", InputLayerOrder::Touch,
                      [](const InputEvent& e) { return e.type == InputEvent::Type::FingerDown; },
                      nullptr});
    }

    InputRouter& router() { return InputRouter::Of(engine); }

    static InputEvent At(InputEvent::Type type, Vec2 canvas, KeyCode key = KeyCode::None) {
        InputEvent e;
        e.type = type;
        e.key = key;
        e.canvas = canvas;
        e.window = canvas;
        e.delta = Vec2(3, 1);
        e.wheel = 1;
        e.finger = 7;
        return e;
    }

    Engine engine;
    GameObject* button = nullptr;
    std::vector<std::string> events;
    bool overlayOpen = false;
};

TEST_F(Router, EachEventGoesToTheFirstLayerThatTakesIt) {
    using T = InputEvent::Type;
    InputEvent f1 = At(T::KeyDown, {});
    f1.scancode = kF1;
    struct Case {
        const char* what;
        InputEvent event;
        bool overlayOpen, captured;
        const char* taker;
    } cases[] = {
        {"F1, the overlay shut", f1, false, false, "overlay"},
        {"a game key", At(T::KeyDown, {}, KeyCode::E), false, false, "game"},
        {"a game key, the overlay open", At(T::KeyDown, {}, KeyCode::E), true, false, "game"},
        {"a click on a button", At(T::ButtonDown, kOnButton, KeyCode::Mouse0), false, false, "ui"},
        {"a click on open screen", At(T::ButtonDown, kOpenScreen, KeyCode::Mouse0), false, false,
         "game"},
        {"a click while the mouse steers the view", At(T::ButtonDown, kOnButton, KeyCode::Mouse0),
         false, true, "game"},
        {"the right button on a button", At(T::ButtonDown, kOnButton, KeyCode::Mouse1), false,
         false, "game"},
        {"a click on a button under the open overlay",
         At(T::ButtonDown, kOnButton, KeyCode::Mouse0), true, false, "overlay"},
        {"the wheel", At(T::Wheel, kOnButton), false, false, "game"},
        {"the wheel over the open overlay", At(T::Wheel, kOnButton), true, false, "overlay"},
        {"a finger on a button", At(T::FingerDown, kOnButton), false, false, "ui"},
        {"a finger on open screen", At(T::FingerDown, kOpenScreen), false, false, "touch"},
        {"a move while steering", At(T::Motion, kOnButton), false, true, "game"},
        {"a move of the free pointer", At(T::Motion, kOnButton), false, false, ""},
    };
    for (const Case& c : cases) {
        overlayOpen = c.overlayOpen;
        router().SetPointerCaptured(c.captured);
        EXPECT_EQ(router().Route(c.event), c.taker) << c.what;
        // Let go again, so the next case starts with nothing held.
        InputEvent up = c.event;
        up.type = c.event.type == T::KeyDown      ? T::KeyUp
                  : c.event.type == T::ButtonDown ? T::ButtonUp
                  : c.event.type == T::FingerDown ? T::FingerUp
                                                  : c.event.type;
        if (up.type != c.event.type) router().Route(up);
        engine.Frame();
    }
}

TEST_F(Router, APressOnTheUiIsNeverTheGamesAndItsReleaseStaysWithTheUi) {
    using T = InputEvent::Type;
    Input& in = engine.input();
    router().Route(At(T::ButtonDown, kOnButton, KeyCode::Mouse0));
    engine.Frame();
    EXPECT_FALSE(in.GetKey(KeyCode::Mouse0)) << "the press on the button reached the game";
    EXPECT_FALSE(in.GetAction(InputAction::Throw));
    // The overlay opens under the held press and the pointer slides off the button: the
    // release is still the UI's, and the button sees its up.
    overlayOpen = true;
    EXPECT_EQ(router().Route(At(T::ButtonUp, kOpenScreen, KeyCode::Mouse0)), "ui");
    engine.Frame();
    EXPECT_FALSE(in.GetPointer());
    EXPECT_NE(std::find(events.begin(), events.end(), "Tasks:up"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "Tasks:click"), events.end())
        << "let go off the button is no click";
}

TEST_F(Router, AGamePressIsLetGoEvenWhenALayerAboveWouldTakeTheRelease) {
    using T = InputEvent::Type;
    Input& in = engine.input();
    router().Route(At(T::ButtonDown, kOpenScreen, KeyCode::Mouse0));
    engine.Frame();
    EXPECT_TRUE(in.GetAction(InputAction::Throw));
    // The overlay now takes every press; the game's button must not stay held for ever.
    overlayOpen = true;
    EXPECT_EQ(router().Route(At(T::ButtonUp, kOpenScreen, KeyCode::Mouse0)), "game");
    engine.Frame();
    EXPECT_FALSE(in.GetAction(InputAction::Throw));
    EXPECT_TRUE(in.GetActionUp(InputAction::Throw));
}

TEST_F(Router, AClickMadeBetweenTwoFramesIsWhole) {
    using T = InputEvent::Type;
    router().Route(std::vector<InputEvent>{At(T::Motion, kOnButton),
                                           At(T::ButtonDown, kOnButton, KeyCode::Mouse0),
                                           At(T::ButtonUp, kOnButton, KeyCode::Mouse0)});
    engine.Frame();
    EXPECT_NE(std::find(events.begin(), events.end(), "Tasks:click"), events.end());
    // And for the game: a key pressed and let go between frames is down, held and up once.
    Input& in = engine.input();
    router().Route(InputEvent::Key(KeyCode::E, true));
    router().Route(InputEvent::Key(KeyCode::E, false));
    engine.Frame();
    EXPECT_TRUE(in.GetActionDown(InputAction::PickUp));
    EXPECT_TRUE(in.GetActionUp(InputAction::PickUp));
    engine.Frame();
    EXPECT_FALSE(in.GetAction(InputAction::PickUp));
}

TEST_F(Router, TheMouseSteersOnlyWhenTheGameAsksAndNothingNeedsThePointer) {
    Input& in = engine.input();
    struct Case {
        bool asked, freed, alt, overlay, look;
    } cases[] = {
        {true, false, false, false, true}, {false, false, false, false, false},
        {true, true, false, false, false}, {true, false, true, false, false},
        {true, false, false, true, false},
    };
    for (const Case& c : cases) {
        router().RouteKey(KeyCode::LeftAlt, c.alt);
        engine.Frame();
        overlayOpen = c.overlay;
        if (c.asked) in.RequestMouseLook();
        if (c.freed) in.RequestFreePointer();
        EXPECT_EQ(router().MouseLook(), c.look) << c.asked << c.freed << c.alt << c.overlay;
    }
}

TEST_F(Router, ThePadMovesTheFocusInAMenuAndPlaysWhileTheViewIsSteered) {
    Input& in = engine.input();
    int clicks = 0;
    button->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    const auto press = [&](KeyCode k) {
        const std::string taker = router().Route(InputEvent::Key(k, true));
        router().Route(InputEvent::Key(k, false));
        return taker;
    };

    // A menu (nothing steers the view): the d-pad finds the button, A presses it, and the
    // game never hears A as a jump.
    engine.Frame();
    EXPECT_EQ(press(KeyCode::PadDown), "pad");
    EXPECT_EQ(PadFocus::Of(engine).Focused(), button);
    EXPECT_EQ(press(KeyCode::PadA), "pad");
    engine.Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(in.GetActionDown(InputAction::Jump));
    // The stick steps the focus once per tilt and never walks the player in a menu.
    router().Route(InputEvent::Stick(PadStick::Left, Vec2(0, -1)));
    EXPECT_EQ(in.stick(PadStick::Left), Vec2(0, 0));
    // Start is the pause's, menu or not.
    EXPECT_EQ(press(KeyCode::PadStart), "game");

    // In play the same buttons are actions, the sticks walk and look, shaped.
    in.RequestMouseLook();
    EXPECT_EQ(router().Route(InputEvent::Key(KeyCode::PadA, true)), "game");
    router().Route(InputEvent::Stick(PadStick::Left, Vec2(0, 0.6f)));
    router().Route(InputEvent::Stick(PadStick::Right, Vec2(0.1f, 0)));
    engine.Frame();
    EXPECT_TRUE(in.GetActionDown(InputAction::Jump));
    EXPECT_NEAR(in.stick(PadStick::Left).y, 0.25f, 1e-5f);
    EXPECT_EQ(in.stick(PadStick::Right), Vec2(0, 0)) << "drift in the dead zone turned the view";
    // A press the game took is the game's to let go.
    EXPECT_EQ(router().Route(InputEvent::Key(KeyCode::PadA, false)), "game");
    EXPECT_EQ(clicks, 1);
}

// A prompt or a HUD button that names no key is no help.
TEST(Bindings, EveryActionHasAKey) {
    const Input in;
    for (int a = 0; a < int(InputAction::Count); ++a)
        EXPECT_NE(in.KeyFor(InputAction(a)), KeyCode::None) << InputActionName(InputAction(a));
}

}  // namespace
}  // namespace sh::test
