/*
 * Runs the physics components inside a real engine and checks that colliders, bodies and contact
 * callbacks agree with the object hierarchy. The fixture installs the physics system and lays a
 * floor; a test then builds objects with Box, Body or HeldItem, moves transforms or lets frames
 * run, and compares positions, ray hits or the events a ContactLog gathered. The parameterised
 * suites repeat one scenario for removals made inside a callback, for ways of moving a held item
 * and for bodies taken away from their colliders.
 */
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

namespace sh {
namespace {

// Records the contact callbacks its object receives.
class ContactLog : public Component {
    SH_COMPONENT(ContactLog, Component)
    std::vector<std::string> events;
    void OnTriggerEnter(Collider* o) override { events.push_back("enter " + o->name()); }
    void OnTriggerStay(Collider* o) override {
        // Repeated stays of the same object are folded into one, so a test can compare the whole
        // list without knowing how many steps the contact lasted. Only the last entry is compared:
        // two objects staying by turns would still add a line each time.
        if (events.empty() || events.back() != "stay " + o->name())
            events.push_back("stay " + o->name());
    }
    // A destroyed other side still owes its exit, with nothing to point at.
    void OnTriggerExit(Collider* o) override {
        events.push_back("exit " + (o ? o->name() : std::string("?")));
    }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("hit " + c.gameObject->name());
        // Keeps the speed of the latest hit only; a later hit overwrites it.
        lastSpeed = glm::length(c.relativeVelocity);
    }
    void OnCollisionExit(const Collision& c) override {
        events.push_back("unhit " + (c.gameObject ? c.gameObject->name() : std::string("?")));
    }
    float lastSpeed = 0;
};

// Hides or destroys whatever enters its trigger, from inside the callback.
class RemoveOnEnter : public Component {
    SH_COMPONENT(RemoveOnEnter, Component)
    bool destroy = false;
    void OnTriggerEnter(Collider* o) override {
        // A hidden object still exists when its exit is reported and can be named; a destroyed one
        // is reported as "?".
        if (destroy)
            engine().Destroy(o->gameObject());
        else
            o->gameObject()->SetActive(false);
    }
};

}  // namespace
}  // namespace sh

SH_REFLECT(sh::ContactLog, "TestContactLog") {}
SH_REFLECT(sh::RemoveOnEnter, "TestRemoveOnEnter") {}

namespace sh {
namespace {

class PhysicsComponents : public ::testing::Test {
protected:
    void SetUp() override {
        engine.logger().SetEcho(false);
        PhysicsSystem::Install(engine);
        // One unit thick and centred at -0.5, so its top is at y = 0; it reaches from -10 to 10 in
        // x and z.
        floor = Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    }
    GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false,
                    int layer = 0) {
        GameObject* o = engine.CreateObject(name);
        o->SetLayer(layer);
        o->transform()->SetPosition(pos);
        auto* c = o->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        // Re-register with the new size (fields were set after the collider went live).
        c->SetEnabled(false);
        c->SetEnabled(true);
        return o;
    }
    Rigidbody* Body(GameObject* o, bool kinematic = false) {
        auto* rb = o->AddComponent<Rigidbody>();
        // Set either way, so a body is dynamic unless the caller asks for a kinematic one.
        rb->SetKinematic(kinematic);
        return rb;
    }
    // A small item held as the game holds one: on the carried-item layer, gravity off, hanging
    // under a hand at `local`.
    GameObject* HeldItem(GameObject* hand, Vec3 local = Vec3(0)) {
        GameObject* item =
            Box("Item", hand->transform()->position(), Vec3(0.2f), false, int(kCarriedItemLayer));
        // Without this the dynamic body would fall out of the hand, which has nothing to hold it
        // up.
        Body(item)->SetUseGravity(false);
        item->transform()->SetParent(hand->transform(), false);
        // Written after the parenting, since the offset is measured from the hand.
        item->transform()->localPosition = local;
        return item;
    }
    GameObject* Hand() {
        // The hand is a bare transform with neither body nor collider, so the tests move it freely
        // and nothing can collide with it.
        GameObject* hand = engine.CreateObject("Hand");
        hand->transform()->SetPosition(Vec3(0, 1.5f, 0));
        return hand;
    }
    Engine engine;
    GameObject* floor = nullptr;
};

TEST_F(PhysicsComponents, KinematicPlayerWalkingThroughAStaticTriggerGetsEnterStayExit) {
    GameObject* zone = Box("Zone", Vec3(0, 1, 0), Vec3(2, 2, 2), true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    GameObject* player =
        Box("Player", Vec3(-5, 1, 0), Vec3(0.5f, 1.8f, 0.5f), false, int(kPlayerLayer));
    Body(player, true);
    auto* playerLog = player->AddComponent<ContactLog>();
    // The player goes from x = -5 to 4.9. The zone reaches from -1 to 1 and the player is 0.25
    // wide to each side, so they overlap from -1.2 to 1.2: 25 positions of two frames each, whose
    // stays are logged as one.
    for (int i = 0; i < 100; ++i) {
        player->transform()->SetPosition(Vec3(-5 + i * 0.1f, 1, 0));
        engine.Frame();
        engine.Frame();
    }
    EXPECT_EQ(zoneLog->events,
              (std::vector<std::string>{"enter Player", "stay Player", "exit Player"}));
    EXPECT_EQ(playerLog->events,
              (std::vector<std::string>{"enter Zone", "stay Zone", "exit Zone"}));
}

TEST_F(PhysicsComponents, HidingAnObjectInsideATriggerSendsItsExit) {
    GameObject* zone = Box("Zone", Vec3(0, 1, 0), Vec3(2, 2, 2), true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    GameObject* item = Box("Item", Vec3(0, 1, 0), Vec3(0.2f, 0.2f, 0.2f));
    // Kinematic, so the item stays in the zone and only the hiding can end the contact.
    Body(item, true);
    engine.RunFrames(5);
    item->SetActive(false);
    engine.RunFrames(5);
    // front() and back() need a list that is not empty, and two entries show that the enter and
    // the exit are separate events.
    ASSERT_GE(zoneLog->events.size(), 2u);
    EXPECT_EQ(zoneLog->events.front(), "enter Item");
    EXPECT_EQ(zoneLog->events.back(), "exit Item");
    // Destroying the zone while the item is back inside sends nothing to the dead zone.
    item->SetActive(true);
    engine.RunFrames(3);
    // zoneLog dies with the zone and must not be read after this. The check is that the remaining
    // frames run through without a callback to the dead component.
    engine.Destroy(zone);
    engine.RunFrames(3);
}

// The carried-item layer touches no solid at all, the player least of all, but still meets
// triggers.
TEST_F(PhysicsComponents, CarriedItemLayerPassesThroughSolidsButMeetsTriggers) {
    GameObject* player =
        Box("Player", Vec3(0, 0.9f, 0), Vec3(0.6f, 1.8f, 0.6f), false, int(kPlayerLayer));
    Body(player, true);
    // The zone lies below the floor, from y = -2.5 to -1.5, so the item gets there only by falling
    // through the player and the floor.
    GameObject* zone = Box("Zone", Vec3(0, -2, 0), Vec3(2, 1, 2), true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    GameObject* item =
        Box("Item", Vec3(0, 3, 0), Vec3(0.2f, 0.2f, 0.2f), false, int(kCarriedItemLayer));
    Body(item);
    auto* log = item->AddComponent<ContactLog>();
    engine.RunFor(1.5);
    // At -3.5 the item is wholly below the zone, so the exit is due by the time the lists are
    // compared.
    EXPECT_LT(item->transform()->position().y, -3.5f) << "through the player and the floor";
    EXPECT_EQ(log->events, (std::vector<std::string>{"enter Zone", "stay Zone", "exit Zone"}));
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Item", "stay Item", "exit Item"}));

    // Back on the default layer, the same drop lands on the player.
    item->SetLayer(0);
    item->transform()->SetPosition(Vec3(0, 3, 0));
    // The speed gathered in the first fall would otherwise carry over into the second drop.
    item->GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
    engine.RunFor(2.0);
    // The player's top is at 0.9 + 0.9 = 1.8 and the item's half height is 0.1, so at rest its
    // centre is near 1.9.
    EXPECT_GT(item->transform()->position().y, 1.7f);
}

TEST_F(PhysicsComponents, FastThrowIsStoppedByAThinPaneAndReportsItsSpeed) {
    GameObject* pane = Box("Pane", Vec3(0, 1.5f, 5), Vec3(3, 3, 0.02f));
    pane->SetTag("Glass");
    auto* paneLog = pane->AddComponent<ContactLog>();
    GameObject* item = engine.CreateObject("Item");
    item->transform()->SetPosition(Vec3(0, 1.5f, 0));
    auto* sphere = item->AddComponent<SphereCollider>();
    sphere->radius = 0.05f;
    // Switched off and on for the same reason as in Box: the radius was set when the collider was
    // already live.
    sphere->SetEnabled(false);
    sphere->SetEnabled(true);
    auto* rb = Body(item);
    // Without gravity the item flies level at y = 1.5, straight at the middle of the pane.
    rb->SetUseGravity(false);
    // At 40 units a second even a step of 1/100 s covers 0.4, twenty times the pane's thickness.
    // Testing for overlap at the end of each step alone could miss the pane altogether.
    rb->AddForce(Vec3(0, 0, 40), ForceMode::VelocityChange);
    engine.RunFor(1.0);
    EXPECT_LT(item->transform()->position().z, 5.f);
    ASSERT_FALSE(paneLog->events.empty());
    EXPECT_EQ(paneLog->events.front(), "hit Item");
    EXPECT_GT(paneLog->lastSpeed, 1.f);
}

TEST_F(PhysicsComponents, RaycastFindsTheColliderAndSkipsTriggersUnlessAsked) {
    GameObject* wall = Box("Wall", Vec3(0, 1, 10), Vec3(4, 2, 0.2f));
    GameObject* zone = Box("Zone", Vec3(0, 1, 5), Vec3(2, 2, 2), true);
    PhysicsSystem& physics = *PhysicsSystem::Of(engine);
    auto hit = physics.Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), wall);
    // The wall's centre is at 10 and it is 0.2 thick, so its near face is at 9.9.
    EXPECT_NEAR(hit->distance, 9.9f, 1e-3f);
    auto withTriggers =
        physics.Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50, kDefaultRaycastMask, true);
    ASSERT_TRUE(withTriggers);
    // The zone's near face is at z = 4, in front of the wall, so it is the closest hit as soon as
    // triggers count.
    EXPECT_EQ(withTriggers->gameObject(), zone);
    // A ray of length 5 ends before the wall. It does enter the zone, which must not count here.
    EXPECT_FALSE(physics.Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 5));
    wall->SetLayer(int(kIgnoreRaycastLayer));
    // No frame runs after SetLayer, so the query itself has to see the new layer.
    EXPECT_FALSE(physics.Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50))
        << "a layer change takes effect at once";
}

TEST_F(PhysicsComponents, NoPhysicsStepWhilePaused) {
    GameObject* item = Box("Item", Vec3(0, 5, 0), Vec3(0.2f, 0.2f, 0.2f));
    Body(item);
    Time::SetTimeScale(engine, 0);
    engine.RunFor(1.0);
    // Compared with the starting height, as even one step of gravity would show.
    EXPECT_FLOAT_EQ(item->transform()->position().y, 5.f);
    Time::SetTimeScale(engine, 1);
    engine.RunFor(0.5);
    EXPECT_LT(item->transform()->position().y, 5.f);
}

TEST_F(PhysicsComponents, ParentedDynamicBodyFollowsItsParentWhileCarried) {
    GameObject* hand = Hand();
    GameObject* item = HeldItem(hand);
    item->GetComponent<Rigidbody>()->SetFreezeRotation(true);
    for (int i = 0; i < 30; ++i) {
        hand->transform()->SetPosition(Vec3(i * 0.1f, 1.5f, 0));
        engine.Frame();
    }
    // The hand ends at 29 x 0.1 = 2.9. The tolerance of 0.15 leaves room for the item to trail by
    // one frame's move of 0.1, but not by two.
    EXPECT_NEAR(item->transform()->position().x, 2.9f, 0.15f);
    EXPECT_NEAR(item->transform()->position().y, 1.5f, 0.05f);
}

struct RemovalCase {
    const char* name;
    bool destroy;
    std::vector<std::string> zoneEvents;
};

class PhysicsRemovalInCallback : public PhysicsComponents,
                                 public ::testing::WithParamInterface<RemovalCase> {};

// The exit of a removal made inside a contact callback comes with the next step; the zone must
// still be able to tell who left.
TEST_P(PhysicsRemovalInCallback, ZoneGetsTheExitOfWhatItRemoved) {
    GameObject* zone = Box("Zone", Vec3(0, 1, 0), Vec3(2, 2, 2), true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    // The zone carries both components: one removes the item on its enter, the other writes down
    // what the zone is told.
    zone->AddComponent<RemoveOnEnter>()->destroy = GetParam().destroy;
    GameObject* item = Box("Item", Vec3(0, 1, 0), Vec3(0.2f, 0.2f, 0.2f));
    Body(item, true);
    engine.RunFrames(10);
    EXPECT_EQ(zoneLog->events, GetParam().zoneEvents);
}

// No stay is expected in either row, because the item is gone before a further step can find it
// inside. The last argument turns the row's name into the test's name, so names must be plain
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, PhysicsRemovalInCallback,
    ::testing::Values(RemovalCase{"Hidden", false, {"enter Item", "exit Item"}},
                      RemovalCase{"Destroyed", true, {"enter Item", "exit ?"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsComponents, DestroyedObjectTouchingAnotherSendsTheSurvivorItsExit) {
    GameObject* zone = Box("Zone", Vec3(0, 1, 0), Vec3(2, 2, 2), true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    GameObject* crate = Box("Crate", Vec3(5, 0.25f, 0), Vec3(0.5f, 0.5f, 0.5f));
    Body(crate);
    GameObject* item = Box("Item", Vec3(0, 1, 0), Vec3(0.2f, 0.2f, 0.2f));
    Body(item, true);
    engine.RunFor(1.0);
    // Added once the crate already rests on the floor, so the log misses the hit and should hold
    // nothing but the end of the contact.
    auto* floorLog = floor->AddComponent<ContactLog>();
    engine.Destroy(item);
    engine.Destroy(crate);
    engine.RunFrames(5);
    // The item's name is gone with it, but the zone still gets exactly one exit. The crate stood
    // at x = 5, outside the zone, and leaves no trace in this list.
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Item", "stay Item", "exit ?"}));
    EXPECT_EQ(floorLog->events, (std::vector<std::string>{"unhit ?"}));
}

// A collider on a child of a scaled body sits where the child's transform puts it.
TEST_F(PhysicsComponents, ChildColliderOfAScaledBodyIsPlacedInWorldUnits) {
    GameObject* cart = engine.CreateObject("Cart");
    cart->transform()->SetPosition(Vec3(0, 3, 0));
    // The scale applies to the child's offset and to its box: the offset of 1 becomes 2 and the
    // unit box becomes 2 wide.
    cart->transform()->localScale = Vec3(2);
    Body(cart, true);
    GameObject* side = engine.CreateObject("Side", cart->transform());
    side->transform()->localPosition = Vec3(1, 0, 0);
    side->AddComponent<BoxCollider>();
    PhysicsSystem& physics = *PhysicsSystem::Of(engine);
    // World box: centre x = 2, half size 1, so it spans x in [1, 3] and y in [2, 4].
    for (float x : {1.2f, 2.8f}) {
        auto hit = physics.Raycast(Vec3(x, 10, 0), Vec3(0, -1, 0), 20);
        ASSERT_TRUE(hit) << x;
        EXPECT_EQ(hit->gameObject(), side) << x;
        EXPECT_NEAR(hit->point.y, 4.f, 1e-3f) << x;
    }
    // At x = 0.5 the ray passes beside the box and reaches the floor. Had the offset been left
    // unscaled, the box would span 0 to 2 and be hit here, while the ray at 2.8 would miss it.
    auto miss = physics.Raycast(Vec3(0.5f, 10, 0), Vec3(0, -1, 0), 20);
    ASSERT_TRUE(miss);
    EXPECT_EQ(miss->gameObject(), floor);
}

struct CarryCase {
    const char* name;
    Vec3 stepPerFrame;
    float yawDegreesPerFrame;
};

class PhysicsCarry : public PhysicsComponents, public ::testing::WithParamInterface<CarryCase> {};

// Hand motions too small to count as a teleport in one step must not be undone by writing the
// body's old pose back: the item would slide off the hand bit by bit.
TEST_P(PhysicsCarry, HeldItemStaysOnTheHand) {
    GameObject* hand = Hand();
    GameObject* item = HeldItem(hand);
    // Gives the rotation check at the end a known starting point.
    item->transform()->localRotation = Identity();
    Vec3 p = hand->transform()->position();
    float yaw = 0;
    for (int i = 0; i < 300; ++i) {
        // Position and yaw are summed up here and written to the hand, never read back from it, so
        // the hand's path does not depend on the physics.
        p += GetParam().stepPerFrame;
        yaw += GetParam().yawDegreesPerFrame;
        hand->transform()->SetPosition(p);
        hand->transform()->SetRotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
        engine.Frame();
    }
    EXPECT_LT(glm::length(item->transform()->localPosition), 1e-3f);
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle, so 0.99999 allows about half a degree.
    EXPECT_GT(std::fabs(glm::dot(item->transform()->localRotation, Identity())), 0.99999f);
}

// Creeping adds up to 300 x 5e-6 = 0.0015, just over the 0.001 allowed, so an item that never
// followed would be caught. Slow turning adds up to 15 degrees, fast turning to 900.
INSTANTIATE_TEST_SUITE_P(Table, PhysicsCarry,
                         ::testing::Values(CarryCase{"Walking", Vec3(0.05f, 0, 0), 0},
                                           CarryCase{"CreepingSlowly", Vec3(5e-6f, 0, 0), 0},
                                           CarryCase{"TurningSlowly", Vec3(0), 0.05f},
                                           CarryCase{"TurningFast", Vec3(0), 3.f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The hand goes where the player goes, walls or not; a held item pushed back by one must not be
// left behind, or drift off with the push once past it.
TEST_F(PhysicsComponents, HeldItemWalkedThroughAWallIsBackOnTheHandBeyondIt) {
    Box("Wall", Vec3(2, 1.5f, 0), Vec3(0.2f, 3, 3));
    GameObject* hand = Hand();
    GameObject* item = HeldItem(hand);
    // The hand goes from x = 0 to 5.9, right through the wall between 1.9 and 2.1.
    for (int i = 0; i < 60; ++i) {
        hand->transform()->SetPosition(Vec3(i * 0.1f, 1.5f, 0));
        engine.Frame();
    }
    // The hand rests for these frames; a speed left over from the wall would now move the item
    // away from it.
    engine.RunFrames(10);
    EXPECT_LT(glm::length(item->transform()->localPosition), 1e-3f);
    EXPECT_LT(glm::length(item->GetComponent<Rigidbody>()->velocity()), 1e-3f);
}

TEST_F(PhysicsComponents, ItemThrownFromAMovingHandFliesFromWhereItWasLetGo) {
    GameObject* hand = Hand();
    // Held half a unit in front of the hand, so the point of release differs from the hand's own
    // position.
    GameObject* item = HeldItem(hand, Vec3(0, 0, 0.5f));
    auto* rb = item->GetComponent<Rigidbody>();
    for (int i = 0; i < 7; ++i) {
        hand->transform()->SetPosition(Vec3(i * 0.1f, 1.5f, 0));
        engine.Frame();
    }
    const Vec3 letGo = item->transform()->position();
    // Passing true keeps the world position, so the flight starts at letGo and not at the local
    // offset read as a world position.
    item->transform()->SetParent(nullptr, true);
    // Off the carried-item layer, the item meets solids again.
    item->SetLayer(0);
    rb->SetUseGravity(true);
    rb->AddForce(Vec3(0, 0, 5), ForceMode::VelocityChange);
    engine.RunFor(0.2);
    const Vec3 now = item->transform()->position();
    // The hand was moving along x, yet none of that motion may go into the throw: only the force
    // along z and gravity act.
    EXPECT_NEAR(now.x, letGo.x, 1e-3f);
    // At 5 units a second, 0.2 seconds give about 1.0; 0.8 leaves a margin for the steps.
    EXPECT_GT(now.z, letGo.z + 0.8f);
    EXPECT_LT(now.y, letGo.y);
}

struct BodyRemovalCase {
    const char* name;
    bool destroy;  // else disabled
    bool nested;   // the removed body sits under another body
};

class PhysicsBodyRemoval : public PhysicsComponents,
                           public ::testing::WithParamInterface<BodyRemovalCase> {};

// Colliders left behind by a removed Rigidbody become static geometry where they are, or ride
// with the next live body up the hierarchy; hits stop naming the removed body.
TEST_P(PhysicsBodyRemoval, CollidersStayWhereTheBodyLeftThem) {
    GameObject* cart = nullptr;
    if (GetParam().nested) {
        cart = engine.CreateObject("Cart");
        cart->transform()->SetPosition(Vec3(0, 3, 0));
        Body(cart, true);
    }
    GameObject* crate = engine.CreateObject("Crate", cart ? cart->transform() : nullptr);
    crate->transform()->SetPosition(Vec3(0, 3, 0));
    crate->AddComponent<BoxCollider>();
    GameObject* lid = engine.CreateObject("Lid", crate->transform());
    // Two units along z, so that a ray straight down over either box meets that box alone.
    lid->transform()->localPosition = Vec3(0, 0, 2);
    lid->AddComponent<BoxCollider>();
    // Added when both colliders exist, so the body takes over the crate's own and the one on its
    // child.
    auto* rb = Body(crate);
    rb->SetUseGravity(false);
    engine.RunFor(0.2);
    // Both branches take away the Rigidbody component only; the crate, the lid and their colliders
    // stay.
    if (GetParam().destroy)
        engine.Destroy(rb);
    else
        rb->SetEnabled(false);
    engine.RunFor(0.5);
    if (cart) {
        // Lifts the cart by 2. The colliders have to come along, which shows that they now ride
        // with the cart's body and were not left behind as static geometry.
        cart->transform()->SetPosition(Vec3(0, 5, 0));
        engine.RunFrames(2);
    }
    // The box's half height of 0.5 on top of its centre: 5 under the lifted cart, 3 without one.
    const float top = cart ? 5.5f : 3.5f;
    PhysicsSystem& physics = *PhysicsSystem::Of(engine);
    for (GameObject* o : {crate, lid}) {
        const Vec3 p = o->transform()->position();
        EXPECT_NEAR(p.y, top - 0.5f, 1e-3f) << o->name();
        auto hit = physics.Raycast(Vec3(p.x, 10, p.z), Vec3(0, -1, 0), 20);
        ASSERT_TRUE(hit) << o->name();
        EXPECT_EQ(hit->gameObject(), o);
        EXPECT_NEAR(hit->point.y, top, 1e-3f) << o->name();
        // Under a cart the hit names the cart's body; otherwise the collider is static and there
        // is no body to name.
        EXPECT_EQ(hit->rigidbody, cart ? cart->GetComponent<Rigidbody>() : nullptr) << o->name();
    }
}

// The four rows cover destroying and disabling, each with and without a body further up.
INSTANTIATE_TEST_SUITE_P(Table, PhysicsBodyRemoval,
                         ::testing::Values(BodyRemovalCase{"Destroyed", true, false},
                                           BodyRemovalCase{"Disabled", false, false},
                                           BodyRemovalCase{"DestroyedUnderABody", true, true},
                                           BodyRemovalCase{"DisabledUnderABody", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sh
