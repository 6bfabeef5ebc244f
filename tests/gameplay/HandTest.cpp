/*
 * Checks what happens to the items a player carries, from the pick-up through the charging of a
 * throw to the return of the next item. PickUp sends an item through the pick-up button, which
 * hangs it under the camera's hand; the drop button charges from OnPointerEnter and throws on
 * OnPointerExit. Both buttons work on the carried list and the picked item that pickupItem keeps
 * in static state, so the tests read those, the items themselves and which HUD buttons show.
 * StartPlay has to come first, because the helpers look their objects up in the running engine.
 */
#include "GameplayFixture.h"

namespace gameplay_test {
namespace {

using CarriedItems = PlayFixture;

TEST_F(CarriedItems, APickedItemHangsAtTheAnchorAsTheHeldItem) {
    StartPlay();
    sh::GameObject* ball = MakeItem("Ball", sh::Vec3(3, 1, 3));
    // Turned before the pick-up so that the rotation check below can fail: an item that kept 45
    // degrees relative to the hand would give a dot product of about 0.92 instead of 1.
    ball->transform()->SetEulerAngles(sh::Vec3(0, 45, 0));
    PickUp(ball);

    EXPECT_EQ(ball->parent(), Hand());
    EXPECT_LT(glm::length(ball->transform()->localPosition), 1e-6f);
    EXPECT_LT(glm::distance(ball->transform()->position(), Hand()->transform()->position()), 1e-5f);
    // A quaternion and its negative stand for the same rotation, so the absolute value is what
    // must be close to 1.
    EXPECT_GT(std::fabs(glm::dot(ball->transform()->localRotation, sh::Identity())), 1 - 1e-6f);
    EXPECT_EQ(ball->layer(), int(sh::kCarriedItemLayer));
    const sh::Rigidbody* body = ball->GetComponent<sh::Rigidbody>();
    EXPECT_FALSE(body->useGravity);
    EXPECT_TRUE(body->freezeRotation);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_EQ(pickupItem::GetPickedItem(), ball);
    EXPECT_EQ(pickupItem::inHandItems.size(), 1u);
    EXPECT_TRUE(Shown("HUD/Drop"));
    EXPECT_FALSE(Shown("HUD/Shuffle"));
    EXPECT_FALSE(Shown("HUD/Pickup"));
}

TEST_F(CarriedItems, ASecondItemIsHeldAndTheFirstWaitsHiddenInTheHand) {
    StartPlay();
    sh::GameObject* first = MakeItem("First", sh::Vec3(3, 1, 3));
    sh::GameObject* second = MakeItem("Second", sh::Vec3(4, 1, 3));
    PickUp(first);
    PickUp(second);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->parent(), Hand());
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(pickupItem::GetPickedItem(), second);
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(pickupItem::inHandItems.size(), 2u);
    EXPECT_EQ(pickupItem::inHandItems[0].Get(), first);
    EXPECT_TRUE(Shown("HUD/Shuffle"));
}

// Walking up to a window with the ball in the hand: the ball must neither offer itself nor be
// taken a second time, or a hidden copy of it is what the next throw throws.
TEST_F(CarriedItems, AnItemInTheHandIsNeverOfferedOrTakenAgain) {
    StartPlay();
    Make("Window", sh::Vec3(0, 1.3f, 3), [](sh::GameObject& o) {
        o.SetTag("Glass");
        o.AddComponent<sh::BoxCollider>()->size = sh::Vec3(2, 1, 0.04f);
        o.AddComponent<sh::Breakable>();
    });
    sh::GameObject* ball = MakeItem("Ball", sh::Vec3(3, 1, 3));
    PickUp(ball);
    sh::Transform* player = Object("Player")->transform();
    // The walk ends at z 2.95 (59 steps of 0.05), just short of the window's near face at z 2.98.
    // A frame runs after each step, so an offer made anywhere along the way has its chance to
    // appear.
    for (int i = 0; i < 60; ++i) {
        player->SetPosition(sh::Vec3(0, 0, 0.05f * float(i)));
        engine->Frame();
    }
    EXPECT_FALSE(Shown("HUD/Pickup")) << "the held ball offered itself";
    EXPECT_LT(glm::length(ball->transform()->localPosition), 1e-3f) << "the window moved the ball";

    // Even offered by hand, the ball is not taken twice.
    PickUp(ball);
    EXPECT_EQ(pickupItem::inHandItems.size(), 1u);
    EXPECT_TRUE(ball->activeSelf());
    EXPECT_EQ(pickupItem::GetPickedItem(), ball);
    EXPECT_FALSE(Shown("HUD/Shuffle"));
    EXPECT_TRUE(Shown("HUD/Drop"));
}

TEST_F(CarriedItems, PressingForATakeTaskCompletesItAndLeavesTheHandAlone) {
    StartPlay();
    sh::GameObject* held = MakeItem("Held", sh::Vec3(3, 1, 3));
    PickUp(held);
    sh::GameObject* key = MakeItem("Key", sh::Vec3(5, 1, 3), 1);
    // With carry false the press completes the item's task, number 1 here, and hides the item
    // without parenting it to the hand. The item already held stays the picked one.
    PickUp(key, false);
    EXPECT_EQ(store->GetInt("Task1"), 1);
    EXPECT_FALSE(key->activeSelf());
    EXPECT_FALSE(Shown("HUD/Pickup"));
    EXPECT_EQ(pickupItem::inHandItems.size(), 1u);
    EXPECT_EQ(pickupItem::GetPickedItem(), held);
    EXPECT_EQ(key->parent(), nullptr);
}

TEST_F(CarriedItems, ANewPickupButtonStartsWithAnEmptyHand) {
    StartPlay();
    PickUp(MakeItem("Ball", sh::Vec3(3, 1, 3)));
    ASSERT_EQ(pickupItem::inHandItems.size(), 1u);
    // This destroys the first engine and its objects, but the carried list is static and outlives
    // them. Unless the new scene's button empties it, it would still hold an entry for a ball that
    // no longer exists.
    StartPlay();  // the scene again, as replay loads it
    EXPECT_TRUE(pickupItem::inHandItems.empty());
    EXPECT_EQ(pickupItem::GetPickedItem(), nullptr) << "the old scene's item is gone with it";
    EXPECT_FALSE(pickupItem::SetPickedItem());
}

// The bar shows a tenth of the force as it was before the tick's rise of 2. At 0.2 s it goes to
// 0.5 while the force goes from 5 to 7; at 0.6 s it goes to 0.9 while the force goes from 9 to 11.
// After that neither moves, as the sample at 2 s confirms.
TEST_F(CarriedItems, ChargingRaisesTheForceEveryFifthOfASecondUntilItReachesTheMaximum) {
    StartPlay();
    PickUp(MakeItem("Ball", sh::Vec3(3, 1, 3)));
    Dropitem& drop = DropButton();
    const sh::Image* bar = Object("HUD/Drop/Bar")->GetComponent<sh::Image>();
    drop.OnPointerEnter({});
    EXPECT_TRUE(Logged("Pointer is pressed"));
    EXPECT_EQ(drop.force, 5);
    EXPECT_EQ(bar->fillAmount, 0);
    struct Sample {
        double at;  // seconds since the charge started
        float bar, force;
    };
    // The bar lags one tick behind the force, and the force overshoots the maximum once.
    const Sample samples[] = {
        {0.1, 0, 5}, {0.21, 0.5f, 7}, {0.41, 0.7f, 9}, {0.61, 0.9f, 11}, {2.0, 0.9f, 11}};
    double elapsed = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        // Sample times count from the start of the charge, so only the gap since the previous
        // sample is run: 0.2 s from 0.21 to 0.41, for example. Those samples sit 0.01 s past a
        // tick to keep clear of its exact moment.
        engine->RunFor(s.at - elapsed);
        elapsed = s.at;
        EXPECT_FLOAT_EQ(bar->fillAmount, s.bar);
        EXPECT_FLOAT_EQ(drop.force, s.force);
    }
}

TEST_F(CarriedItems, ChargingWaitsWhileTheGameIsPaused) {
    StartPlay();
    PickUp(MakeItem("Ball", sh::Vec3(3, 1, 3)));
    DropButton().OnPointerEnter({});
    sh::Time::SetTimeScale(*engine, 0);
    // At normal speed a second is long enough to reach the maximum, so a force still at 5 shows
    // that the charge follows scaled time.
    engine->RunFor(1);
    EXPECT_FLOAT_EQ(DropButton().force, 5);
}

TEST_F(CarriedItems, ATapThrowsTheHeldItemAlongTheCameraWithTheMinimumForce) {
    StartPlay();
    sh::GameObject* ball = MakeItem("Ball", sh::Vec3(3, 1, 3));
    // With a mass of 1 the throw's force of 5 reads directly as a speed of 5 in the checks below.
    ball->GetComponent<sh::Rigidbody>()->mass = 1;
    PickUp(ball);
    // Position and aim are taken before the throw, which detaches the ball from the hand; letting
    // go must not shift it in the world.
    const sh::Vec3 at = ball->transform()->position();
    const sh::Vec3 aim = Object("Player/CameraRig/Camera")->transform()->forward();
    DropButton().OnPointerEnter({});
    DropButton().OnPointerExit({});

    EXPECT_EQ(ball->parent(), nullptr);
    EXPECT_LT(glm::distance(ball->transform()->position(), at), 1e-5f);
    EXPECT_EQ(ball->layer(), 0);
    const sh::Rigidbody* body = ball->GetComponent<sh::Rigidbody>();
    EXPECT_TRUE(body->useGravity);
    EXPECT_FALSE(body->freezeRotation);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(pickupItem::inHandItems.empty());
    EXPECT_FALSE(Shown("HUD/Drop"));
    EXPECT_FLOAT_EQ(Object("HUD/Drop/Bar")->GetComponent<sh::Image>()->fillAmount, 0);

    // The throw shows up as velocity once physics has stepped, hence one frame. By then gravity
    // has acted too, so the vertical part is only bounded from above.
    engine->RunFrames(1);
    const sh::Vec3 v = body->velocity();
    EXPECT_NEAR(v.x, aim.x * 5, 1e-3f);
    EXPECT_NEAR(v.z, aim.z * 5, 1e-3f);
    EXPECT_LT(v.y, aim.y * 5 + 1e-4f) << "gravity is on";
}

TEST_F(CarriedItems, AfterAThrowTheLastPickedRemainingItemComesBackHalfASecondLater) {
    StartPlay();
    sh::GameObject* items[] = {MakeItem("A", sh::Vec3(3, 1, 3)), MakeItem("B", sh::Vec3(4, 1, 3)),
                               MakeItem("C", sh::Vec3(5, 1, 3))};
    for (sh::GameObject* item : items) PickUp(item);
    DropButton().OnPointerEnter({});
    DropButton().OnPointerExit({});

    EXPECT_TRUE(Shown("HUD/Shuffle")) << "two items are left";
    EXPECT_FALSE(Shown("HUD/Drop"));
    EXPECT_FALSE(items[0]->activeSelf());
    EXPECT_FALSE(items[1]->activeSelf());
    EXPECT_EQ(pickupItem::GetPickedItem(), items[2])
        << "the thrown item stays held for the half second";
    // The two runs bracket the half second: nothing is back at 0.45 s, and B is back at 0.55 s. B
    // comes before A because it was picked up later.
    engine->RunFor(0.45);
    EXPECT_FALSE(Shown("HUD/Drop"));
    engine->RunFor(0.1);
    EXPECT_TRUE(Shown("HUD/Drop"));
    EXPECT_TRUE(items[1]->activeSelf());
    EXPECT_FALSE(items[0]->activeSelf());
    EXPECT_EQ(pickupItem::GetPickedItem(), items[1]);

    // The next throw leaves one item: the shuffle button goes.
    DropButton().OnPointerEnter({});
    DropButton().OnPointerExit({});
    EXPECT_FALSE(Shown("HUD/Shuffle"));
}

TEST_F(CarriedItems, ThrowingTheOnlyItemLeavesTheDropButtonHidden) {
    StartPlay();
    PickUp(MakeItem("Ball", sh::Vec3(3, 1, 3)));
    DropButton().OnPointerEnter({});
    DropButton().OnPointerExit({});
    // Runs well past the half second after which a remaining item would return, to show that an
    // empty list brings nothing back and the picked item is cleared.
    engine->RunFor(1);
    EXPECT_FALSE(Shown("HUD/Drop"));
    EXPECT_FALSE(Shown("HUD/Shuffle"));
    EXPECT_EQ(pickupItem::GetPickedItem(), nullptr);
}

TEST_F(CarriedItems, ReleasingWithAnEmptyHandOnlyHidesTheButton) {
    StartPlay();
    // Shown by hand, since with nothing carried the button would not be on screen to be pressed.
    Object("HUD/Drop")->SetActive(true);
    DropButton().OnPointerEnter({});
    DropButton().OnPointerExit({});
    EXPECT_FALSE(Shown("HUD/Drop"));
    engine->RunFor(1);
    EXPECT_FALSE(Shown("HUD/Drop"));
}

}  // namespace
}  // namespace gameplay_test
