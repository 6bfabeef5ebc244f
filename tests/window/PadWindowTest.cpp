// A gamepad under a real X server: SDL's virtual joystick stands for a plugged-in pad, so its
// buttons and sticks come through SDL's game controller events, the window and the router as
// a real pad's would, and pulling it out lets go of what it held.
#include "WindowFixture.h"
#include "gameplay/HudControls.h"
#include "platform/ui/PadFocus.h"

#include <string>

namespace sh::test {
namespace {

class Pad : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFailure()) return;
        hostKind_ = HostKind::None;
        // The test's window is never focused, and SDL keeps a pad's events from a window
        // without the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        Start();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        stick_ = SDL_JoystickOpen(index);
        ASSERT_NE(stick_, nullptr) << SDL_GetError();
        Frames(3);
        ASSERT_TRUE(Logged("gamepad connected: ")) << "the window never opened the pad";
    }
    void TearDown() override {
        if (stick_) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(stick_);
            SDL_JoystickClose(stick_);
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
        WindowTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine().RunFrames(1);
    }
    // A button pressed and let go, a few frames apart as a thumb does.
    void Press(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(stick_, b, 1);
        Frames(2);
        SDL_JoystickSetVirtualButton(stick_, b, 0);
        Frames(2);
    }
    void Axis(SDL_GameControllerAxis a, float v) {
        SDL_JoystickSetVirtualAxis(stick_, a, Sint16(v * 32767));
    }
    bool Logged(const std::string& part) {
        for (const std::string& l : engine().logger().CapturedTexts(true))
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    template <class F>
    bool Until(F done, int frames = 400) {
        for (int i = 0; i < frames && !done(); ++i) Frames(1);
        return done();
    }
    bool Active(const std::string& path) { return Object(path)->activeInHierarchy(); }
    std::string Focused() {
        GameObject* f = PadFocus::Of(engine()).Focused();
        return f ? f->name() : "";
    }

    SDL_Joystick* stick_ = nullptr;
};

TEST_F(Pad, WalksOpensTheShedDoorAndTakesTheKey) {
    Play();
    Run("set-active Neighbour false\nwalk-to 0 -10.5\nwalk-to 0 -8.6\nwalk-to -3.6 -3.1\n"
        "turn-to -6 1.6 -3.4\n");
    Press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    EXPECT_EQ(gameplay::LookPrompt(engine()), "X 开门 Open the door");
    Press(SDL_CONTROLLER_BUTTON_X);
    Run("wait 1\nexpect rotation Environment/Garden/ShedDoor 0 95 0\nturn-to -7.4 1.6 -4.8\n");

    // The left stick pushed forward walks to the key.
    GameObject* player = Object("Player");
    const Vec3 start = player->transform()->position();
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1);
    EXPECT_TRUE(Until([&] { return Active("HUD/PickupButton"); })) << "the stick never walked";
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    Frames(2);
    EXPECT_GT(glm::length(player->transform()->position() - start), 1.f);
    EXPECT_EQ(gameplay::LookPrompt(engine()), "X 拿起 Pick up: shed key");
    Press(SDL_CONTROLLER_BUTTON_X);
    EXPECT_TRUE(Until([&] { return !Active("Environment/Garden/ShedKey"); }, 20));
    EXPECT_EQ(game_->store().GetInt("Task1"), 1);

    // Pulled out while the stick walks: the player stops, as a pad put down would.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1);
    Frames(3);
    EXPECT_GT(engine().input().stick(PadStick::Left).y, 0.9f);
    const SDL_JoystickID id = SDL_JoystickInstanceID(stick_);
    SDL_JoystickClose(stick_);
    stick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    Frames(3);
    EXPECT_TRUE(Logged("gamepad disconnected: "));
    EXPECT_EQ(engine().input().stick(PadStick::Left), Vec2(0, 0));
}

TEST_F(Pad, TheFocusWalksTheMainMenuAndAPressesWhatItHighlights) {
    Run("wait 3.1\nexpect scene Main\nexpect active Canvas/FirstScreen/Consent\n");
    // The first A shows the focus; the d-pad then walks it to the consent's Agree.
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(Focused(), "") << "A showed no focus";
    const std::string first = Focused();
    for (int i = 0; i < 8 && Focused() != "AgreeButton"; ++i)
        Press(i < 4 ? SDL_CONTROLLER_BUTTON_DPAD_DOWN : SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    ASSERT_EQ(Focused(), "AgreeButton") << "started on " << first;
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(Until([&] { return !Active("Canvas/FirstScreen/Consent"); }, 20));
    // On the first screen the focus reaches Play through the stick as well as the d-pad.
    for (int i = 0; i < 8 && Focused() != "PlayButton"; ++i) {
        Axis(SDL_CONTROLLER_AXIS_LEFTY, i < 4 ? 1.f : -1.f);
        Frames(2);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
        Frames(2);
        if (Focused().empty()) Press(SDL_CONTROLLER_BUTTON_A);
    }
    ASSERT_EQ(Focused(), "PlayButton");
    // The highlight is drawn: a frame just outside the focused button, above and below.
    engine().RunFrames(1);
    const Vec4 r = WindowRect("Canvas/FirstScreen/PlayButton");
    const Picture shot = Shot();
    for (const float y : {r.y - 1.5f, r.y + r.w + 1.5f}) {
        const Color c = shot.At(int(r.x + r.z / 2), int(y));
        EXPECT_GT(c.r, 0.9f) << "no highlight at y " << y;
        EXPECT_GT(c.g, 0.75f);
        EXPECT_LT(c.b, 0.35f);
    }
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(Until([&] { return !Active("Canvas/FirstScreen"); }, 20));
}

}  // namespace
}  // namespace sh::test
