// Trigger and collision event sequences from a real world: when pairs enter, stay and exit, what
// removals owe, and what the pair rules keep quiet.
#include "WorldFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sh::test {
namespace {

using ::testing::ElementsAreArray;

struct Scene {
    PhysicsWorld& world;
    std::map<std::uint64_t, BodyId> bodies;

    BodyId Add(const BodyDesc& desc) { return bodies[desc.userId] = world.CreateBody(desc); }
    BodyId operator[](std::uint64_t user) const { return bodies.at(user); }
    ColliderId Collider(std::uint64_t user, std::size_t index = 0) const {
        return world.Colliders(bodies.at(user)).at(index);
    }
    // Kinematic walk along x at 0.25 m per step, from `startX` (step 1 is the first move).
    void Walk(std::uint64_t user, float startX, int step, float y = 0.9f) {
        world.MoveKinematic((*this)[user], {startX + 0.25f * step, y, 0.0f},
                            glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
};

struct EventCase {
    const char* name;
    std::function<void(Scene&)> setup;
    std::function<void(Scene&, int)> beforeStep;  // steps count from 1
    int steps;
    bool withSteps;
    std::vector<std::string> expected;
};

// A trigger volume 2 m wide standing on (and sunk 0.1 m into) the floor.
BodyDesc RoomTrigger(std::uint64_t user, glm::vec3 center = {0.0f, 0.9f, 0.0f}) {
    return StaticBox(user, center, {1.0f, 1.0f, 1.0f}, true);
}

BodyDesc TwoBoxBody(std::uint64_t user) {
    BodyDesc d;
    d.userId = user;
    d.kind = BodyKind::Dynamic;
    d.position = {0.0f, 0.25f, 0.0f};
    d.shapes.push_back(ShapeDesc::Box({0.25f, 0.25f, 0.25f}, {-0.5f, 0.0f, 0.0f}));
    d.shapes.push_back(ShapeDesc::Box({0.25f, 0.25f, 0.25f}, {0.5f, 0.0f, 0.0f}));
    return d;
}

const std::vector<EventCase>& Cases() {
    static const std::vector<EventCase> cases = {
        {"KinematicCapsuleWalksThroughStaticTrigger",
         [](Scene& s) {
             s.Add(Floor(1));  // touches the trigger and the capsule: static/kinematic, silent
             s.Add(RoomTrigger(10));
             s.Add(PlayerCapsule(20, {-3.0f, 0.0f, 0.0f}));
         },
         [](Scene& s, int step) { s.Walk(20, -3.0f, step); },
         20,
         true,
         // Overlap while the capsule centre is within 1.3 m: steps 7 (-1.25) to 17 (1.25).
         {"TriggerEnter 10-20 @7", "TriggerStay 10-20 @8..17", "TriggerExit 10-20 @18"}},

        {"DestroyedInsideGetsExitAndNothingAfter",
         [](Scene& s) {
             s.Add(RoomTrigger(10));
             s.Add(PlayerCapsule(20, {0.0f, 0.0f, 0.0f}));
         },
         [](Scene& s, int step) {
             if (step == 3) s.world.DestroyBody(s[20]);
         },
         6,
         true,
         {"TriggerEnter 10-20 @1", "TriggerStay 10-20 @2", "TriggerExit 10-20 @3"}},

        {"OneBodyInTwoTriggersGetsTwoEnters",
         [](Scene& s) {
             s.Add(RoomTrigger(10));
             s.Add(RoomTrigger(11, {0.5f, 0.9f, 0.0f}));
             s.Add(PlayerCapsule(20, {-3.0f, 0.0f, 0.0f}));
         },
         [](Scene& s, int step) { s.Walk(20, -3.0f, step); },
         10,
         true,
         {"TriggerEnter 10-20 @7", "TriggerStay 10-20 @8..10", "TriggerEnter 11-20 @9",
          "TriggerStay 11-20 @10"}},

        {"DestroyedInTwoTriggersGetsTwoExitsInPairOrder",
         [](Scene& s) {
             s.Add(RoomTrigger(10));
             s.Add(RoomTrigger(11, {0.5f, 0.9f, 0.0f}));
             s.Add(PlayerCapsule(20, {0.0f, 0.0f, 0.0f}));
         },
         [](Scene& s, int step) {
             if (step == 2) s.world.DestroyBody(s[20]);
         },
         4,
         true,
         {"TriggerEnter 10-20 @1", "TriggerEnter 11-20 @1", "TriggerExit 10-20 @2",
          "TriggerExit 11-20 @2"}},

        {"ExitsOwedByRemovalComeBeforeTheStepsOwnEvents",
         [](Scene& s) {
             s.Add(RoomTrigger(10));
             s.Add(PlayerCapsule(21, {-2.0f, 0.0f, 0.0f}));  // smaller collider id than 20
             s.Add(PlayerCapsule(20, {0.0f, 0.0f, 0.0f}));
         },
         [](Scene& s, int step) {
             s.Walk(21, -2.0f, step);
             if (step == 3) s.world.DestroyBody(s[20]);
         },
         3,
         true,
         {"TriggerEnter 10-20 @1", "TriggerStay 10-20 @2", "TriggerExit 10-20 @3",
          "TriggerEnter 10-21 @3"}},

        {"DisablingTheTriggerColliderInsideExitsAndReenters",
         [](Scene& s) {
             s.Add(RoomTrigger(10));
             s.Add(PlayerCapsule(20, {0.0f, 0.0f, 0.0f}));
         },
         [](Scene& s, int step) {
             if (step == 3) s.world.SetColliderEnabled(s.Collider(10), false);
             if (step == 5) s.world.SetColliderEnabled(s.Collider(10), true);
         },
         6,
         true,
         {"TriggerEnter 10-20 @1", "TriggerStay 10-20 @2", "TriggerExit 10-20 @3",
          "TriggerEnter 10-20 @5", "TriggerStay 10-20 @6"}},

        {"HidingTheOwnerInsideExitsAndReenters",
         [](Scene& s) {
             s.Add(RoomTrigger(10));
             s.Add(PlayerCapsule(20, {0.0f, 0.0f, 0.0f}));
         },
         [](Scene& s, int step) {
             if (step == 3) s.world.SetBodyEnabled(s[20], false);
             if (step == 5) s.world.SetBodyEnabled(s[20], true);
         },
         6,
         true,
         {"TriggerEnter 10-20 @1", "TriggerStay 10-20 @2", "TriggerExit 10-20 @3",
          "TriggerEnter 10-20 @5", "TriggerStay 10-20 @6"}},

        {"TriggerObeysTheLayerMatrix",
         [](Scene& s) {
             s.Add(StaticBox(10, {0.0f, 0.9f, 0.0f}, {1.0f, 1.0f, 1.0f}, true, kCarriedItemLayer));
             s.Add(PlayerCapsule(20, {-3.0f, 0.0f, 0.0f}));
         },
         [](Scene& s, int step) { s.Walk(20, -3.0f, step); },
         20,
         true,
         {}},

        {"KinematicTriggerSeesStaticGeometry",
         [](Scene& s) {
             BodyDesc reach;
             reach.userId = 40;
             reach.kind = BodyKind::Kinematic;
             reach.position = {0.0f, 1.0f, 0.0f};
             reach.shapes.push_back(ShapeDesc::Sphere(0.5f).AsTrigger());
             s.Add(reach);
             s.Add(StaticBox(50, {2.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f}));
         },
         // Overlap once the sphere centre passes x = 1: step 4 (1.1).
         [](Scene& s, int step) { s.Walk(40, 0.1f, step, 1.0f); },
         6,
         true,
         {"TriggerEnter 40-50 @4", "TriggerStay 40-50 @5..6"}},

        {"TriggerCarriedByAFallingBodyMeetsTheFloorFirst",
         [](Scene& s) {
             s.Add(Floor(1));
             BodyDesc ball = DynamicSphere(60, {0.0f, 1.5f, 0.0f}, 0.25f);
             ball.shapes.push_back(ShapeDesc::Sphere(0.5f).AsTrigger());
             s.Add(ball);
         },
         nullptr,
         90,
         false,
         // Its own trigger never pairs with its own solid collider.
         {"TriggerEnter 1-60:1", "TriggerStay 1-60:1", "CollisionEnter 1-60:0"}},

        {"LandedBoxTouchesOnceWithoutFlicker",
         [](Scene& s) {
             s.Add(Floor(1));
             s.Add(DynamicBox(30, {0.0f, 1.25f, 0.0f}, {0.25f, 0.25f, 0.25f}));
         },
         nullptr,
         240,
         false,
         {"CollisionEnter 1-30"}},

        {"BoxLandsOnAMeshFloorOnce",
         [](Scene& s) {
             BodyDesc level;
             level.userId = 1;
             level.shapes.push_back(ShapeDesc::Mesh({{-5.0f, 0.0f, -5.0f},
                                                     {5.0f, 0.0f, -5.0f},
                                                     {5.0f, 0.0f, 5.0f},
                                                     {-5.0f, 0.0f, 5.0f}},
                                                    {0, 2, 1, 0, 3, 2}));
             s.Add(level);
             s.Add(DynamicBox(30, {0.3f, 1.25f, 0.2f}, {0.25f, 0.25f, 0.25f}));
         },
         nullptr,
         240,
         false,
         {"CollisionEnter 1-30"}},

        {"ImpulseLiftsTheRestingBoxOffAndItLandsAgain",
         [](Scene& s) {
             s.Add(Floor(1));
             s.Add(DynamicBox(30, {0.0f, 0.25f, 0.0f}, {0.25f, 0.25f, 0.25f}));
         },
         [](Scene& s, int step) {
             if (step == 200) s.world.AddImpulse(s[30], {0.0f, 3.0f, 0.0f});
         },
         320,
         false,
         {"CollisionEnter 1-30", "CollisionExit 1-30", "CollisionEnter 1-30"}},

        {"DisablingOneColliderOfACompoundLeavesTheOtherTouching",
         [](Scene& s) {
             s.Add(Floor(1));
             s.Add(TwoBoxBody(30));
         },
         [](Scene& s, int step) {
             if (step == 3) s.world.SetColliderEnabled(s.Collider(30, 1), false);
         },
         30,
         true,
         {"CollisionEnter 1-30:0 @1", "CollisionEnter 1-30:1 @1", "CollisionExit 1-30:1 @3"}},

        {"NearMissesInsideContactRangeAreNotTouches",
         [](Scene& s) {
             s.Add(Floor(1));
             BodyDesc slab = DynamicBox(30, {0.0f, 0.26f, 0.0f}, {1.0f, 0.25f, 1.0f});
             slab.gravity = false;  // hovers 1 cm above the floor
             s.Add(slab);
             s.Add(RoomTrigger(10, {5.0f, 0.9f, 0.0f}));
             s.Add(PlayerCapsule(20, {3.69f, 0.0f, 0.0f}));  // 1 cm short of the trigger
         },
         nullptr,
         10,
         true,
         {}},

        {"SolidStaticAndKinematicPairsStaySilent",
         [](Scene& s) {
             s.Add(Floor(1));
             s.Add(PlayerCapsule(20, {0.0f, -0.1f, 0.0f}));  // sunk into the floor
             s.Add(PlayerCapsule(21, {0.3f, -0.1f, 0.0f}));  // and into the other capsule
         },
         nullptr,
         5,
         true,
         {}},
    };
    return cases;
}

void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class WorldEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(WorldEvents, Sequence) {
    const EventCase& c = GetParam();
    PhysicsWorld world;
    Scene scene{world, {}};
    c.setup(scene);
    EventLog log;
    for (int step = 1; step <= c.steps; ++step) {
        if (c.beforeStep) c.beforeStep(scene, step);
        log.Record(step, world.Step(kDt), world);
    }
    EXPECT_THAT(log.Lines(c.withSteps), ElementsAreArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, WorldEvents, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An impact reports how hard it was, where, and which way the floor pushes.
TEST(WorldEventDetails, LandingCarriesImpactSpeedPointAndNormal) {
    PhysicsWorld world;
    world.CreateBody(Floor(1));
    const float drop = 1.0f;  // bottom face 1 m above the floor
    world.CreateBody(DynamicBox(30, {0.0f, drop + 0.25f, 0.0f}, {0.25f, 0.25f, 0.25f}));
    std::vector<ContactEvent> enters;
    for (int i = 0; i < 120 && enters.empty(); ++i) {
        for (const ContactEvent& e : world.Step(kDt)) {
            if (e.kind == ContactEventKind::CollisionEnter) enters.push_back(e);
        }
    }
    ASSERT_EQ(enters.size(), 1u);
    const ContactEvent& e = enters.front();
    EXPECT_EQ(e.userA, 1u);  // the floor has the smaller collider id
    EXPECT_EQ(e.userB, 30u);
    EXPECT_FALSE(e.triggerA || e.triggerB);
    ASSERT_TRUE(e.hasContact);
    // A is the resting floor, B falls: A - B points up at about sqrt(2 g h).
    EXPECT_NEAR(e.relativeVelocity.y, std::sqrt(2.0f * 9.81f * drop), 0.3f);
    EXPECT_NEAR(e.relativeVelocity.x, 0.0f, 1e-3f);
    // Normal from B (the box) towards A (the floor): down.
    EXPECT_NEAR(e.normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(e.point.y, 0.0f, 0.05f);
    EXPECT_LE(std::abs(e.point.x), 0.26f);
}

// A trigger lets go as soon as the shapes stop overlapping, whichever side the player left by,
// whether the player then stands still or creeps on, and holds on while they still overlap.
TEST(WorldEventDetails, TriggerExitComesWhenTheShapesPartWhicheverWayThePlayerCame) {
    struct Case {
        const char* what;
        glm::vec3 half;  // the trigger box, centred on the origin at capsule height
        float from;      // the side the walk starts on (-1 west, +1 east), in trigger widths
        float gap;       // where the walk stops: the capsule's edge this far outside the box
        bool creep;      // keep moving a millimetre per step after stopping
        bool inside;     // whether the pair should still be touching there
    };
    const Case cases[] = {
        {"hedge, from the west, 0.15 out", {1.0f, 1.0f, 1.0f}, -1, 0.15f, false, false},
        {"hedge, from the east, 0.15 out", {1.0f, 1.0f, 1.0f}, +1, 0.15f, false, false},
        {"hedge, from the west, creeping on", {1.0f, 1.0f, 1.0f}, -1, 0.15f, true, false},
        {"key, from the west, 0.05 out", {0.6f, 0.5f, 0.6f}, -1, 0.05f, false, false},
        {"key, from the east, 0.05 out", {0.6f, 0.5f, 0.6f}, +1, 0.05f, false, false},
        {"key, from the west, a centimetre out", {0.6f, 0.5f, 0.6f}, -1, 0.011f, false, false},
        {"key, from the east, a centimetre out", {0.6f, 0.5f, 0.6f}, +1, 0.011f, false, false},
        {"hedge, still overlapping", {1.0f, 1.0f, 1.0f}, -1, -0.02f, false, true},
        {"key, still overlapping from the east", {0.6f, 0.5f, 0.6f}, +1, -0.02f, false, true},
    };
    constexpr float kRadius = 0.35f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld world;
        world.CreateBody(StaticBox(10, {0.0f, 0.9f, 0.0f}, c.half, true));
        BodyDesc player;
        player.userId = 20;
        player.kind = BodyKind::Kinematic;
        player.layer = kPlayerLayer;
        player.shapes.push_back(ShapeDesc::Capsule(kRadius, 1.8f));
        // The walk crosses the whole box and stops on the far side.
        const float start = c.from * (c.half.x + kRadius + 2.0f);
        const float stop = -c.from * (c.half.x + kRadius + c.gap);
        player.position = {start, 0.9f, 0.0f};
        const BodyId body = world.CreateBody(player);
        const glm::quat upright(1.0f, 0.0f, 0.0f, 0.0f);
        const float stride = 0.1f;  // 5 m/s at 50 steps a second
        const int strides = int(std::ceil(std::abs(stop - start) / stride));
        int enters = 0, exits = 0;
        bool touching = false;
        for (int i = 1; i <= strides + 100; ++i) {
            float x = i <= strides ? start + (stop - start) * float(i) / float(strides) : stop;
            if (c.creep && i > strides) x += -c.from * 0.001f * float(i - strides);
            world.MoveKinematic(body, {x, 0.9f, 0.0f}, upright);
            for (const ContactEvent& e : world.Step(0.02f)) {
                if (e.kind == ContactEventKind::TriggerEnter) ++enters, touching = true;
                if (e.kind == ContactEventKind::TriggerExit) ++exits, touching = false;
            }
            if (i == strides + 1) {
                EXPECT_EQ(touching, c.inside) << "one step after stopping";
            }
        }
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(exits, c.inside ? 0 : 1);
        EXPECT_EQ(touching, c.inside) << "after standing two seconds";
    }
}

}  // namespace
}  // namespace sh::test
