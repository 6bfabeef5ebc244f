// Touch controls on a real window: the action button does what the keyboard's door and pick-up
// keys do, in landscape and portrait, with no key pressed.
#include "window/WindowFixture.h"

namespace sh::test {
namespace {

class Touch : public WindowTest {};

TEST_F(Touch, TheActionButtonOpensTheShedDoorAndTakesTheKeyInBothOrientations) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1280, 720}, Case{720, 1280}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Start(c.width, c.height, /*touch=*/true);
        Play();
        Run("set-active Neighbour false\nstore-set Task0 1\nset-position Player -3.6 0 -3.1\n"
            "turn-to -6 1.6 -3.4\ntouch-button action\nwait 1\n"
            "expect rotation Environment/Garden/ShedDoor 0 95 0\n"
            "walk-to -7.4 -4.8\nwait-until active HUD/PickupButton 1s\ntouch-button action\n"
            "expect store Task1 1\nexpect inactive Environment/Garden/ShedKey\n");
        TearDown();
    }
}

TEST_F(Touch, TheJumpButtonLiftsThePlayerOffTheGround) {
    Start(1280, 720, /*touch=*/true);
    Play();
    Run("set-active Neighbour false\nwait 0.5\n");
    GameObject* player = Object("Player");
    ASSERT_NE(player, nullptr);
    const float ground = player->transform()->position().y;
    Run("touch-button jump\nwait 0.15\n");
    EXPECT_GT(player->transform()->position().y, ground + 0.2f);
    // No key was pressed for it: the button lifts its finger and the player lands again.
    Run("wait 2\n");
    EXPECT_NEAR(player->transform()->position().y, ground, 0.05f);
}

}  // namespace
}  // namespace sh::test
