#include <gtest/gtest.h>

#include "platform/physics/Physics.h"

namespace sh {
namespace {

// Records the contact callbacks its object receives.
class ContactLog : public Component {
    SH_COMPONENT(ContactLog, Component)
    std::vector<std::string> events;
    void OnTriggerEnter(Collider* o) override { events.push_back("enter " + o->name()); }
    void OnTriggerStay(Collider* o) override {
        if (events.empty() || events.back() != "stay " + o->name())
            events.push_back("stay " + o->name());
    }
    void OnTriggerExit(Collider* o) override { events.push_back("exit " + o->name()); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("hit " + c.gameObject->name());
        lastSpeed = glm::length(c.relativeVelocity);
    }
    void OnCollisionExit(const Collision& c) override {
        events.push_back("unhit " + c.gameObject->name());
    }
    float lastSpeed = 0;
};

}  // namespace
}  // namespace sh

SH_REFLECT(sh::ContactLog, "TestContactLog") {}

namespace sh {
namespace {

class PhysicsComponents : public ::testing::Test {
protected:
    void SetUp() override {
        engine.logger().SetEcho(false);
        PhysicsSystem::Install(engine);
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
        rb->SetKinematic(kinematic);
        return rb;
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
    Body(item, true);
    engine.RunFrames(5);
    item->SetActive(false);
    engine.RunFrames(5);
    ASSERT_GE(zoneLog->events.size(), 2u);
    EXPECT_EQ(zoneLog->events.front(), "enter Item");
    EXPECT_EQ(zoneLog->events.back(), "exit Item");
    // Destroying the zone while the item is back inside sends nothing to the dead zone.
    item->SetActive(true);
    engine.RunFrames(3);
    engine.Destroy(zone);
    engine.RunFrames(3);
}

TEST_F(PhysicsComponents, CarriedItemLayerPassesThroughThePlayerAndRestsOnTheFloor) {
    GameObject* player =
        Box("Player", Vec3(0, 0.9f, 0), Vec3(0.6f, 1.8f, 0.6f), false, int(kPlayerLayer));
    Body(player, true);
    GameObject* item =
        Box("Item", Vec3(0, 3, 0), Vec3(0.2f, 0.2f, 0.2f), false, int(kCarriedItemLayer));
    Body(item);
    auto* log = item->AddComponent<ContactLog>();
    engine.RunFor(3.0);
    EXPECT_NEAR(item->transform()->position().y, 0.1f, 0.05f);
    EXPECT_EQ(log->events, (std::vector<std::string>{"hit Floor"}));

    // Back on the default layer, the same drop lands on the player.
    item->SetLayer(0);
    item->transform()->SetPosition(Vec3(0, 3, 0));
    item->GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
    engine.RunFor(2.0);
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
    sphere->SetEnabled(false);
    sphere->SetEnabled(true);
    auto* rb = Body(item);
    rb->SetUseGravity(false);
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
    PhysicsSystem& physics = PhysicsSystem::Current();
    auto hit = physics.Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), wall);
    EXPECT_NEAR(hit->distance, 9.9f, 1e-3f);
    auto withTriggers =
        physics.Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50, kDefaultRaycastMask, true);
    ASSERT_TRUE(withTriggers);
    EXPECT_EQ(withTriggers->gameObject(), zone);
    EXPECT_FALSE(physics.Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 5));
    wall->SetLayer(int(kIgnoreRaycastLayer));
    EXPECT_FALSE(physics.Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50))
        << "a layer change takes effect at once";
}

TEST_F(PhysicsComponents, NoPhysicsStepWhilePaused) {
    GameObject* item = Box("Item", Vec3(0, 5, 0), Vec3(0.2f, 0.2f, 0.2f));
    Body(item);
    Time::SetTimeScale(0);
    engine.RunFor(1.0);
    EXPECT_FLOAT_EQ(item->transform()->position().y, 5.f);
    Time::SetTimeScale(1);
    engine.RunFor(0.5);
    EXPECT_LT(item->transform()->position().y, 5.f);
}

TEST_F(PhysicsComponents, ParentedDynamicBodyFollowsItsParentWhileCarried) {
    GameObject* hand = engine.CreateObject("Hand");
    hand->transform()->SetPosition(Vec3(0, 1.5f, 0));
    GameObject* item =
        Box("Item", Vec3(0, 1.5f, 0), Vec3(0.2f, 0.2f, 0.2f), false, int(kCarriedItemLayer));
    auto* rb = Body(item);
    rb->SetUseGravity(false);
    rb->SetFreezeRotation(true);
    item->transform()->SetParent(hand->transform(), false);
    item->transform()->localPosition = Vec3(0);
    for (int i = 0; i < 30; ++i) {
        hand->transform()->SetPosition(Vec3(i * 0.1f, 1.5f, 0));
        engine.Frame();
    }
    EXPECT_NEAR(item->transform()->position().x, 2.9f, 0.15f);
    EXPECT_NEAR(item->transform()->position().y, 1.5f, 0.05f);
}

}  // namespace
}  // namespace sh
