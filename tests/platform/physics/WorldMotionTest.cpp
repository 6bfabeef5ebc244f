// Bodies in motion: thrown items against a thin pane, repeatable stepping, sleeping and waking,
// the kinematic, gravity and rotation switches, and how bad input is turned away.
#include "WorldFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sh::test {
namespace {

// ---- thrown items and the window pane ----------------------------------------------------------

struct ThrowCase {
    const char* name;
    ShapeDesc shape;
    float speed;
    // Switches the sweep on for the item; the one case without it is the control.
    bool continuous;
    bool stopped;
};

void PrintTo(const ThrowCase& c, std::ostream* os) {
    *os << c.name;
}

class WorldThrow : public ::testing::TestWithParam<ThrowCase> {};

// Centre of the pane; with a half thickness of 0.01 its faces are at 1.99 and 2.01.
constexpr float kPaneX = 2.0f;

TEST_P(WorldThrow, ThinPaneStopsSmallFastItems) {
    const ThrowCase& c = GetParam();
    PhysicsWorld world;
    // A 2 cm pane of glass, 2 m square, facing the thrower.
    world.CreateBody(StaticBox(1, {kPaneX, 1.0f, 0.0f}, {0.01f, 1.0f, 1.0f}));
    BodyDesc item;
    item.userId = 2;
    item.kind = BodyKind::Dynamic;
    item.mass = 0.2f;
    // From here no step of a 40 m/s throw ends overlapping the pane by luck.
    item.position = {0.3f, 1.0f, 0.0f};
    // At 40 m/s a 1/60 s step covers 0.667 m, so the centre goes 0.3, 0.97, 1.63, 2.30. A 5 cm
    // sphere overlaps the pane only between 1.94 and 2.06, and no step ends there. Changing the
    // start, speed or step means working this out again, or the control case may hit by chance.
    item.linearVelocity = {c.speed, 0.0f, 0.0f};
    item.continuousCollision = c.continuous;
    item.shapes.push_back(c.shape);
    BodyId id = world.CreateBody(item);

    // Starts below any reachable position so that the first sample always replaces it.
    float furthest = -1e9f;
    bool hitPane = false;
    float impactSpeed = 0.0f;
    for (int i = 0; i < 60; ++i) {
        for (const ContactEvent& e : world.Step(kDt)) {
            // The pane has the lower user id and is expected as userA. Only the first hit is kept,
            // because a later touch after the bounce would report a lower speed.
            if (e.kind == ContactEventKind::CollisionEnter && e.userA == 1 && e.userB == 2 &&
                !hitPane) {
                hitPane = true;
                impactSpeed = glm::length(e.relativeVelocity);
            }
        }
        // Tracked after each step, since the final position alone would not show an item that got
        // behind the pane and came back.
        furthest = std::max(furthest, world.Position(id).x + c.shape.offset.x);
    }
    if (c.stopped) {
        EXPECT_LT(furthest, kPaneX) << "the item's centre got behind the pane";
        EXPECT_LT(world.Position(id).x, kPaneX);
        EXPECT_TRUE(hitPane);
        // Glass breaks on the speed of the throw, not on what the sweep left of it.
        EXPECT_NEAR(impactSpeed, c.speed, 0.05f * c.speed);
    } else {
        // A free flight of 60 steps at 40 m/s goes about 40 m, so one metre past the pane leaves
        // no doubt that the item went through.
        EXPECT_GT(world.Position(id).x, kPaneX + 1.0f);
        EXPECT_FALSE(hitPane);
    }
}

// The shapes vary because the sweep has to work for each kind, and the offset sphere because its
// centre is not the body's origin.
INSTANTIATE_TEST_SUITE_P(
    Table, WorldThrow,
    ::testing::Values(
        ThrowCase{"Sphere5cmAt40", ShapeDesc::Sphere(0.05f), 40.0f, true, true},
        ThrowCase{"Sphere5cmAt80", ShapeDesc::Sphere(0.05f), 80.0f, true, true},
        ThrowCase{"Box5cmAt40", ShapeDesc::Box(glm::vec3(0.05f)), 40.0f, true, true},
        ThrowCase{"Capsule5cmAt40", ShapeDesc::Capsule(0.05f, 0.3f), 40.0f, true, true},
        ThrowCase{"OffsetSphereAt40", ShapeDesc::Sphere(0.05f, {0.0f, 0.1f, 0.0f}), 40.0f, true,
                  true},
        // Without the sweep the same throw skips the pane: the scene is a real test of it.
        ThrowCase{"Sphere5cmAt40WithoutSweep", ShapeDesc::Sphere(0.05f), 40.0f, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A pane that breaks (is destroyed) on the event of the throw that hit it: the sweep's contact
// with it is still around at the next step and must not be read.
TEST(WorldThrowBreaks, APaneDestroyedOnItsHitLeavesTheNextStepsSound) {
    PhysicsWorld world;
    const BodyId pane = world.CreateBody(StaticBox(1, {kPaneX, 1.0f, 0.0f}, {0.01f, 1.0f, 1.0f}));
    BodyDesc item;
    item.userId = 2;
    item.kind = BodyKind::Dynamic;
    item.mass = 0.2f;
    item.position = {0.3f, 1.0f, 0.0f};
    item.linearVelocity = {40.0f, 0.0f, 0.0f};
    item.continuousCollision = true;
    item.shapes.push_back(ShapeDesc::Sphere(0.05f));
    world.CreateBody(item);
    bool broken = false;
    for (int i = 0; i < 60; ++i) {
        for (const ContactEvent& e : world.Step(kDt)) {
            // Only a flag is set while the event list is being walked; the pane is destroyed after
            // the walk, between two steps.
            if (e.kind == ContactEventKind::CollisionEnter && !broken) broken = true;
        }
        // The HasBody test makes this happen once, as destroying an id that is already gone would
        // log an error. The loop then runs on, so later steps meet the contact whose pane no
        // longer exists.
        if (broken && world.HasBody(pane)) world.DestroyBody(pane);
    }
    EXPECT_TRUE(broken);
    EXPECT_FALSE(world.HasBody(pane));
}

// ---- stepping ----------------------------------------------------------------------------------

// A pile of mixed props tumbling onto the floor through a trigger.
void BuildPile(PhysicsWorld& world) {
    // The bodies are created in a fixed order, which gives both worlds of a comparison the same
    // ids. Reordering one build alone would break the match.
    world.CreateBody(Floor(1));
    // The trigger fills the space from the floor up to 1 m and the lowest props start centred at 1
    // m, so the pile falls through it and adds trigger events to the log.
    world.CreateBody(StaticBox(2, {0.0f, 0.5f, 0.0f}, {1.5f, 0.5f, 1.5f}, true));
    for (int i = 0; i < 30; ++i) {
        // Five columns in x, three rows in z and, by integer division, six levels in y. For i = 7
        // this gives x = 0.3 * 2 - 0.6 = 0, y = 1.0 + 0.5 * 1 = 1.5 and z = 0.3 * 1 - 0.3 = 0.
        glm::vec3 p{0.3f * (i % 5) - 0.6f, 1.0f + 0.5f * (i / 5), 0.3f * (i % 3) - 0.3f};
        BodyDesc d;
        d.userId = 100 + i;
        d.kind = BodyKind::Dynamic;
        d.position = p;
        // Each prop is turned by a further 0.3 rad about a skew axis, so the props land on edges
        // and corners and really tumble.
        d.rotation = glm::angleAxis(0.3f * i, glm::normalize(glm::vec3(1, 2, 3)));
        // The remainder picks exactly one of the three shapes, ten props of each.
        if (i % 3 == 0) d.shapes.push_back(ShapeDesc::Sphere(0.12f));
        if (i % 3 == 1) d.shapes.push_back(ShapeDesc::Box(glm::vec3(0.1f, 0.12f, 0.14f)));
        if (i % 3 == 2) d.shapes.push_back(ShapeDesc::Capsule(0.08f, 0.4f));
        world.CreateBody(d);
    }
}

struct Snapshot {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
    std::vector<std::string> events;
    // Member-wise compare without tolerance: a difference in the last digit of one float makes two
    // snapshots unequal, and so does a NaN, even against itself.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(PhysicsWorld& world, const EventLog& log) {
    Snapshot s;
    // Relies on ids counting up from 1 without gaps, which holds only while no body of the world
    // has been destroyed. After a removal this would read an unknown id and miss the last body.
    for (BodyId id = 1; id <= world.BodyCount(); ++id) {
        s.positions.push_back(world.Position(id));
        s.rotations.push_back(world.Rotation(id));
    }
    s.events = log.Lines();
    return s;
}

TEST(WorldStepping, SameSceneSameStepsSameResultBitForBit) {
    // Both worlds live side by side and are stepped in turn, so state leaking from one to the
    // other would show up as a difference too.
    PhysicsWorld first;
    PhysicsWorld second;
    BuildPile(first);
    BuildPile(second);
    EventLog firstLog;
    EventLog secondLog;
    for (int step = 1; step <= 200; ++step) {
        firstLog.Record(step, first.Step(kDt), first);
        secondLog.Record(step, second.Step(kDt), second);
    }
    Snapshot a = Take(first, firstLog);
    // Guards against an empty match: two piles that never touched anything would also compare
    // equal.
    EXPECT_GT(a.events.size(), 30u);  // the pile did collide
    EXPECT_TRUE(a == Take(second, secondLog));
}

TEST(WorldStepping, ZeroStepChangesNothing) {
    PhysicsWorld paused;
    PhysicsWorld straight;
    BuildPile(paused);
    BuildPile(straight);
    EventLog pausedLog;
    EventLog straightLog;
    for (int step = 1; step <= 100; ++step) {
        // The zero step goes only to the paused world, just before its real step 50. If it
        // disturbed velocities, contacts or sleep timers, the two worlds would drift apart over
        // the remaining 51 steps.
        if (step == 50) {
            EXPECT_TRUE(paused.Step(0.0f).empty());
            // The events of step 49 must be gone as well, or a caller reading Events() while
            // paused would handle them twice.
            EXPECT_TRUE(paused.Events().empty());
        }
        pausedLog.Record(step, paused.Step(kDt), paused);
        straightLog.Record(step, straight.Step(kDt), straight);
    }
    EXPECT_TRUE(Take(paused, pausedLog) == Take(straight, straightLog));
}

TEST(WorldStepping, UnusableTimeStepsAreLoggedAndIgnored) {
    LogCapture logs;
    logs.ExpectEngineError("is not a finite non-negative number; nothing simulated");
    PhysicsWorld world;
    BuildPile(world);
    // Gets the pile moving first, so that a step wrongly taken with a bad value would change the
    // snapshot.
    for (int i = 0; i < 10; ++i) world.Step(kDt);
    // Nothing is recorded here; the event lists are empty on both sides and the compare rests on
    // positions and rotations.
    EventLog log;
    Snapshot before = Take(world, log);
    for (float dt : {-kDt, NAN, INFINITY}) {
        EXPECT_TRUE(world.Step(dt).empty());
        EXPECT_TRUE(Take(world, log) == before) << dt;
    }
    // The step is 1/60 s, so the message goes on as -0.0166..., and matching its start avoids
    // depending on the printed precision.
    EXPECT_TRUE(logs.Contains("PhysicsWorld::Step: time step -0.01"));
    EXPECT_TRUE(logs.Contains("PhysicsWorld::Step: time step nan"));
}

// ---- sleeping and waking -----------------------------------------------------------------------

TEST(WorldSleep, RestingBoxSleepsAndEachPushWakesIt) {
    struct Waker {
        const char* name;
        std::function<void(PhysicsWorld&, BodyId)> push;
    };
    const Waker wakers[] = {
        {"impulse",
         [](PhysicsWorld& w, BodyId b) {
             w.AddImpulse(b, {0, 3, 0});
         }},
        {"force",
         [](PhysicsWorld& w, BodyId b) {
             // 600 N on the 1 kg box for one 1/60 s step gives about 10 m/s upward, enough to lift
             // it even if the force acts for a single step.
             w.AddForce(b, {0, 600, 0});
         }},
        {"velocity",
         [](PhysicsWorld& w, BodyId b) {
             w.SetLinearVelocity(b, {0, 3, 0});
         }},
    };
    for (const Waker& waker : wakers) {
        SCOPED_TRACE(waker.name);
        PhysicsWorld world;
        world.CreateBody(Floor(1));
        BodyId box = world.CreateBody(DynamicBox(2, {0.0f, 0.25f, 0.0f}, glm::vec3(0.25f)));
        int steps = 0;
        // The limit of 600 steps, ten seconds, turns a box that won't settle into a failed assert
        // instead of an endless loop.
        while (!world.IsSleeping(box) && steps < 600) {
            world.Step(kDt);
            ++steps;
        }
        ASSERT_TRUE(world.IsSleeping(box));
        waker.push(world, box);
        // Checked before any step: the push itself has to wake the box, because a sleeping body
        // would not be moved by the next step.
        EXPECT_FALSE(world.IsSleeping(box));
        for (int i = 0; i < 5; ++i) world.Step(kDt);
        // The resting centre is at 0.25. At 3 m/s five steps rise 0.25 m before gravity takes its
        // share, so 5 cm is a modest demand.
        EXPECT_GT(world.Position(box).y, 0.3f);
    }
}

TEST(WorldSleep, BodiesThatMayNotSleepStayAwake) {
    PhysicsWorld world;
    world.CreateBody(Floor(1));
    BodyDesc d = DynamicBox(2, {0.0f, 0.25f, 0.0f}, glm::vec3(0.25f));
    d.canSleep = false;
    BodyId box = world.CreateBody(d);
    // The same box, floor and number of steps as the limit in the sleeping test, so a body free to
    // sleep would have done so by now.
    for (int i = 0; i < 600; ++i) world.Step(kDt);
    EXPECT_FALSE(world.IsSleeping(box));
}

// ---- run-time switches -------------------------------------------------------------------------

TEST(WorldSwitches, KinematicFlagHoldsABodyAndReleasesIt) {
    PhysicsWorld world;
    BodyId box = world.CreateBody(DynamicBox(2, {0.0f, 10.0f, 0.0f}, glm::vec3(0.25f)));
    // Lets the box pick up speed, so that the zero velocity checked after the switch means the
    // fall was really stopped.
    for (int i = 0; i < 10; ++i) world.Step(kDt);
    world.SetKinematic(box, true);
    EXPECT_EQ(world.Kind(box), BodyKind::Kinematic);
    glm::vec3 held = world.Position(box);
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    // Exact equality is meant: a held body may not creep, not even by rounding.
    EXPECT_EQ(world.Position(box), held);
    EXPECT_EQ(world.LinearVelocity(box), glm::vec3(0.0f));

    world.SetKinematic(box, false);
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    // Released, it has to fall again from where it was held, and with the mass it had before the
    // switch.
    EXPECT_LT(world.Position(box).y, held.y - 1.0f);
    EXPECT_FLOAT_EQ(world.Mass(box), 1.0f);
}

TEST(WorldSwitches, KinematicMovesCarryVelocityAndPushButTeleportsDoNot) {
    PhysicsWorld world;
    world.CreateBody(Floor(1));
    BodyDesc paddleDesc;
    paddleDesc.userId = 2;
    paddleDesc.kind = BodyKind::Kinematic;
    // The paddle's front face starts at x = -0.9 and the ball's near side at -0.2, so the settling
    // steps pass without contact.
    paddleDesc.position = {-1.0f, 0.5f, 0.0f};
    paddleDesc.shapes.push_back(ShapeDesc::Box({0.1f, 0.5f, 0.5f}));
    BodyId paddle = world.CreateBody(paddleDesc);
    BodyId ball = world.CreateBody(DynamicSphere(3, {0.0f, 0.2f, 0.0f}, 0.2f));
    for (int i = 0; i < 20; ++i) world.Step(kDt);

    glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 1; i <= 10; ++i) {
        // The target is set before each step so that the step can turn the distance into a
        // velocity: 0.1 m in 1/60 s is 6 m/s. The last move ends at x = 0 with the front face at
        // 0.1, past where the ball stood.
        world.MoveKinematic(paddle, {-1.0f + 0.1f * i, 0.5f, 0.0f}, none);
        world.Step(kDt);
    }
    EXPECT_NEAR(world.LinearVelocity(paddle).x, 0.1f / kDt, 0.01f);
    EXPECT_GT(world.Position(ball).x, 0.1f);
    EXPECT_GT(world.LinearVelocity(ball).x, 1.0f);

    // From x = 0 to -5 in one step would be 300 m/s if it counted as a move. A teleport must leave
    // the velocity at zero and land exactly on the given pose.
    world.SetPose(paddle, {-5.0f, 0.5f, 0.0f}, none);
    world.Step(kDt);
    EXPECT_EQ(world.LinearVelocity(paddle), glm::vec3(0.0f));
    EXPECT_EQ(world.Position(paddle), glm::vec3(-5.0f, 0.5f, 0.0f));
}

TEST(WorldSwitches, GravitySwitchFloatsABody) {
    PhysicsWorld world;
    BodyDesc d = DynamicSphere(2, {0.0f, 5.0f, 0.0f}, 0.2f);
    d.gravity = false;
    d.linearVelocity = {1.0f, 0.0f, 0.0f};
    BodyId ball = world.CreateBody(d);
    for (int i = 0; i < 60; ++i) world.Step(kDt);
    // The tight limits also rule out damping: 60 steps at 1 m/s have to cover 1 m to within a
    // millimetre.
    EXPECT_NEAR(world.Position(ball).y, 5.0f, 1e-5f);
    EXPECT_NEAR(world.Position(ball).x, 1.0f, 1e-3f);
    world.SetGravityEnabled(ball, true);
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    EXPECT_LT(world.Position(ball).y, 4.0f);
    EXPECT_TRUE(world.GravityEnabled(ball));
}

TEST(WorldSwitches, FrozenRotationKeepsATippedBoxTipped) {
    const glm::quat tipped = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    // The free run is the control: it shows that this scene does turn the box when nothing holds
    // it.
    for (bool frozen : {true, false}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        PhysicsWorld world;
        world.CreateBody(Floor(1));
        // Tipped by 30 degrees, the lowest edge is 0.4 * 0.5 + 0.1 * 0.87 = 0.29 m below the
        // centre, so the box starts clear of the floor and lands on that edge.
        BodyDesc d = DynamicBox(2, {0.0f, 0.6f, 0.0f}, {0.4f, 0.1f, 0.4f});
        d.rotation = tipped;
        d.freezeRotation = frozen;
        BodyId box = world.CreateBody(d);
        // A spin set from outside must have no effect on the frozen box either, not just the
        // torque of the landing.
        world.SetAngularVelocity(box, {0.0f, 3.0f, 0.0f});
        for (int i = 0; i < 120; ++i) world.Step(kDt);
        // Multiplying by the inverse of the starting rotation leaves only the turn made since
        // then, so the initial 30 degrees don't count.
        float turned = glm::degrees(glm::angle(world.Rotation(box) * glm::inverse(tipped)));
        if (frozen) {
            EXPECT_NEAR(turned, 0.0f, 0.1f);
        } else {
            EXPECT_GT(turned, 20.0f);
        }
    }
}

// ---- ids and bad input -------------------------------------------------------------------------

TEST(WorldBodies, IdsAreNeverReused) {
    PhysicsWorld world;
    BodyId a = world.CreateBody(Floor(1));
    ColliderId ca = world.Colliders(a)[0];
    world.DestroyBody(a);
    BodyId b = world.CreateBody(Floor(1));
    // Ids only grow, so a handle kept after its body was destroyed cannot come to mean a newer
    // body. The colliders follow the same rule and go with their body.
    EXPECT_GT(b, a);
    EXPECT_GT(world.Colliders(b)[0], ca);
    EXPECT_FALSE(world.HasBody(a));
    EXPECT_FALSE(world.HasCollider(ca));
}

TEST(WorldBodies, BadShapesAreLeftOutAndNamed) {
    struct Case {
        const char* name;
        BodyKind kind;
        ShapeDesc shape;
        const char* logged;
    };
    ShapeDesc nanOffset = ShapeDesc::Sphere(0.5f, {NAN, 0.0f, 0.0f});
    // Each row breaks one rule and names the text the log must hold. In the mesh with a bad index,
    // position 2 holds 3 while three vertices allow only 0 to 2, hence "index 2 = 3".
    const Case cases[] = {
        {"flat box", BodyKind::Static, ShapeDesc::Box({1.0f, 0.0f, 1.0f}), "half extents"},
        {"zero sphere", BodyKind::Dynamic, ShapeDesc::Sphere(0.0f), "sphere radius"},
        {"negative capsule", BodyKind::Dynamic, ShapeDesc::Capsule(-1.0f, 2.0f), "capsule"},
        {"mesh index past the vertices", BodyKind::Static,
         ShapeDesc::Mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}), "index 2 = 3"},
        {"mesh with a loose index", BodyKind::Static,
         ShapeDesc::Mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}), "multiple of three"},
        {"mesh on a dynamic body", BodyKind::Dynamic,
         ShapeDesc::Mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}), "cannot be simulated"},
        {"offset not finite", BodyKind::Static, nanOffset, "offset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so a message from an earlier row cannot satisfy this one.
        LogCapture logs;
        logs.ExpectEngineError("collider rejected on body");
        PhysicsWorld world;
        BodyDesc d;
        d.userId = 77;
        d.kind = c.kind;
        d.position = {0.0f, 1.0f, 0.0f};
        d.shapes.push_back(c.shape);
        // Placed after the bad shape to show that one rejection doesn't end the reading of the
        // list.
        d.shapes.push_back(ShapeDesc::Sphere(0.25f));
        BodyId id = world.CreateBody(d);
        EXPECT_TRUE(world.HasBody(id));
        EXPECT_EQ(world.Colliders(id).size(), 1u);  // the good sphere
        EXPECT_TRUE(logs.Contains("body " + std::to_string(id) + " (user 77)"));
        EXPECT_TRUE(logs.Contains(c.logged));
        for (int i = 0; i < 5; ++i) world.Step(kDt);  // and the world still runs
    }
}

TEST(WorldBodies, UnknownIdsAreLoggedAndHarmless) {
    LogCapture logs;
    PhysicsWorld world;
    world.DestroyBody(42);
    world.SetPosition(42, {1, 2, 3});
    world.AddImpulse(42, {1, 0, 0});
    world.SetColliderEnabled(7, false);
    // Reads of an unknown id return a zero value and creation returns kNoCollider, so callers get
    // a defined answer to test.
    EXPECT_EQ(world.Position(42), glm::vec3(0.0f));
    EXPECT_EQ(world.AddCollider(42, ShapeDesc::Sphere(1.0f)), kNoCollider);
    EXPECT_TRUE(logs.Contains("DestroyBody: unknown body 42"));
    EXPECT_TRUE(logs.Contains("SetColliderEnabled: unknown collider 7"));
    EXPECT_TRUE(world.Step(kDt).empty());
}

TEST(WorldBodies, BadBodyValuesAreReplacedAndLogged) {
    LogCapture logs;
    // The first three texts belong to creation, which puts a default in place of the bad value;
    // the last two belong to the setters, which refuse it.
    for (const char* replaced : {"is not finite; using zero", "must be positive; using 1",
                                 "not a valid quaternion; using identity",
                                 "must be positive; ignored", "is not finite; ignored"})
        logs.ExpectEngineError(replaced);
    PhysicsWorld world;
    BodyDesc d = DynamicSphere(5, {0.0f, NAN, 0.0f}, 0.5f);
    d.mass = -2.0f;
    // A quaternion of length zero cannot be normalised to any rotation, so identity takes its
    // place.
    d.rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
    BodyId id = world.CreateBody(d);
    EXPECT_EQ(world.Position(id), glm::vec3(0.0f));
    EXPECT_EQ(world.Rotation(id), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(world.Mass(id), 1.0f);
    EXPECT_TRUE(logs.Contains("position"));
    EXPECT_TRUE(logs.Contains("mass -2"));
    EXPECT_TRUE(logs.Contains("rotation"));
    // Unlike at creation, a bad value here leaves the old one standing: the mass stays at the 1
    // chosen above, and the position stays at zero.
    world.SetMass(id, 0.0f);
    EXPECT_FLOAT_EQ(world.Mass(id), 1.0f);
    world.SetPosition(id, {INFINITY, 0, 0});
    EXPECT_EQ(world.Position(id), glm::vec3(0.0f));
}

}  // namespace
}  // namespace sh::test
