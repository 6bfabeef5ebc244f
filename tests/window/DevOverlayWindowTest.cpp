// The F1 developer overlay in the window: it opens over the game, draws its panels through its
// own ES 3 pass without disturbing the game's drawing, frees the pointer, and closes again.
#include "WindowFixture.h"
#include "platform/overlay/DevOverlay.h"
#include "platform/render/Gl.h"

namespace sh::test {
namespace {

TEST_F(WindowTest, F1OpensTheDeveloperOverlayOverTheGameAndClosesIt) {
    Start();
    Play();
    ASSERT_TRUE(engine().input().cursorLocked) << "playing, the mouse steers the view";
    Pose({0, 0, -14}, 0);
    while (glGetError() != GL_NO_ERROR) {
    }
    const Picture game = Shot();

    Key(SDL_SCANCODE_F1);
    ASSERT_TRUE(front_->overlay()->visible());
    EXPECT_FALSE(engine().input().cursorLocked) << "the overlay's panels need the pointer";
    const Picture open = Shot();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The frame panel sits at the top left (10, 10), 360 x 150 window pixels.
    const Vec4 panel{10, float(kHeight) - 160, 360, 150};
    const Difference d = Compare(game, open, panel);
    EXPECT_GT(d.changed - d.outside, int(panel.z * panel.w * 0.5f));

    Key(SDL_SCANCODE_F1);
    EXPECT_FALSE(front_->overlay()->visible());
    EXPECT_EQ(Compare(game, Shot()).changed, 0) << "the game's drawing is as it was";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(WindowTest, TheOverlaysLogPanelFollowsTheLogWhileAScenarioCapturesIt) {
    Start();
    Key(SDL_SCANCODE_F1);
    Run("mark\nload Main\nwait 0.5\nexpect scene Main\n");
    log::EngineWarning("overlay test line");
    engine().RunFrames(2);
    const auto& lines = front_->overlay()->logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "warning: overlay test line"), lines.end());
    bool captured = false;
    for (const auto& line : engine().logger().CapturedTexts())
        captured |= line == "overlay test line";
    EXPECT_TRUE(captured) << "the scenario's capture keeps its lines";
}

// The overlay reads the mouse from the window's events: a click whose press and release both
// fall between two frames still opens a node of the object tree, and the wheel scrolls the log.
TEST_F(WindowTest, TheOverlayTakesAClickBetweenTwoFramesAndTheWheel) {
    Start();
    Play();
    Key(SDL_SCANCODE_F1);
    engine().RunFrames(2);
    ASSERT_FALSE(window().mouseLook()) << "the open overlay frees the pointer";
    // The object tree's panel: (10, 170) from the top left, 360 wide, down to the window's
    // bottom; its first node is the first line under the title.
    const Vec4 panel{10, 0, 360, float(kHeight) - 170};
    auto push = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else if (type == SDL_MOUSEWHEEL) {
            e.wheel.y = 5;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };
    // The pointer comes to rest first, so its hover is in both pictures.
    push(SDL_MOUSEMOTION, 40, 199);
    window().PumpEvents();
    engine().RunFrames(2);
    const Picture closed = Shot();
    push(SDL_MOUSEBUTTONDOWN, 40, 199);
    push(SDL_MOUSEBUTTONUP, 40, 199);
    window().PumpEvents();
    engine().RunFrames(2);
    const Picture opened = Shot();
    const Difference click = Compare(closed, opened, panel);
    EXPECT_GT(click.changed - click.outside, 200) << "the node did not open";

    // The log panel (380, 10) from the top left, 220 high, filled past its height; it follows
    // the newest line, so the wheel up scrolls it back.
    for (int i = 0; i < 40; ++i) log::EngineWarning("overlay line " + std::to_string(i));
    push(SDL_MOUSEMOTION, 500, 120);
    window().PumpEvents();
    engine().RunFrames(2);
    const Picture still = Shot();
    push(SDL_MOUSEWHEEL, 0, 0);
    window().PumpEvents();
    engine().RunFrames(2);
    const Vec4 log{380, float(kHeight) - 230, float(kWidth) - 380, 220};
    const Difference wheel = Compare(still, Shot(), log);
    EXPECT_GT(wheel.changed - wheel.outside, 200) << "the wheel did not scroll the log";
    EXPECT_EQ(engine().input().scroll(), 0.f) << "the overlay's wheel reached the game";
}

}  // namespace
}  // namespace sh::test
