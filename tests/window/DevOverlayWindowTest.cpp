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

}  // namespace
}  // namespace sh::test
