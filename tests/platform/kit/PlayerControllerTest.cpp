// The player's body against real level geometry: walking, running, sliding along walls, steps,
// jumping, falling and what landing costs, and the input switch that stops it all.
#include "KitWorld.h"

#include <cmath>
#include <functional>

namespace sh::test {
namespace {

// Heading in degrees, 0 along +z and 90 along +x, between -180 and 180. The y part is ignored, so
// a pitched camera gives the same heading as the body it rides on.
float Yaw(const Transform* t) {
    const Vec3 f = t->forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST(PlayerController, WalksOnTheFloorAtWalkingSpeed) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0, 0, 0));
    // Lets the body settle on the floor before the start position is read.
    w.Run(0.2);
    ASSERT_TRUE(p.controller->grounded());
    w.Hold(KeyCode::W);
    const float z0 = p.feet().z;
    w.Run(1.0);
    // One second at full speed covers `walkSpeed` metres. The slack leaves room for the step in
    // which the key takes effect.
    EXPECT_NEAR(p.feet().z - z0, p.controller->walkSpeed, 0.15f);
    EXPECT_NEAR(p.feet().x, 0.f, 1e-3f);
    EXPECT_NEAR(p.feet().y, 0.f, 0.03f);
    EXPECT_TRUE(p.controller->grounded());
    EXPECT_FALSE(p.controller->running());
}

// However the player walks into walls, the capsule stays outside them and on the floor.
TEST(PlayerController, StopsAtWallsAndSlidesAlongThem) {
    // `check` gets the capsule's radius from the controller, so the limits follow its setting
    // instead of assuming a width.
    struct Case {
        const char* name;
        float yaw;
        bool run;
        std::function<void(KitWorld&)> walls;
        std::function<void(const Vec3& feet, float radius)> check;
        float runSpeed = 0;  // the controller's own when 0
    };
    const Case cases[] = {
        {"walk into a wall", 0, false, [](KitWorld& w) { w.WallAlongX(-5, 5, 3, 3); },
         [](const Vec3& f, float r) {
             // The wall is 0.2 thick around z 3, so its near face is at 2.9 and the capsule's
             // centre has to stop one radius before it. Up to 1 cm of overlap and 6 cm of gap are
             // accepted.
             EXPECT_LE(f.z, 2.9f - r + 0.01f);
             EXPECT_GE(f.z, 2.9f - r - 0.06f);
         }},
        {"run into a thin pane", 0, true, [](KitWorld& w) { w.WallAlongX(-5, 5, 3, 3, 0.05f); },
         [](const Vec3& f, float r) {
             // Half of 0.05 puts this face at 2.975.
             EXPECT_LE(f.z, 2.975f - r + 0.01f);
             EXPECT_GE(f.z, 2.975f - r - 0.06f);
         }},
        // Faster than a capsule's width per step: only the sweep ahead keeps it out.
        {"sprint at 30 m/s into a thin pane", 0, true,
         [](KitWorld& w) { w.WallAlongX(-5, 5, 3, 3, 0.05f); },
         [](const Vec3& f, float r) {
             // Three seconds at 30 m/s would cover 90 m of open floor, so a tunnelled pane would
             // show at once in z.
             EXPECT_LE(f.z, 2.975f - r + 0.01f);
             EXPECT_GE(f.z, 2.975f - r - 0.06f);
         },
         30},
        {"slide along a wall met at a slant", 40, false,
         [](KitWorld& w) { w.WallAlongX(-8, 8, 1.5f, 3); },
         [](const Vec3& f, float r) {
             EXPECT_LE(f.z, 1.4f - r + 0.01f);
             // At 40 degrees about 0.64 of the motion points along +x. Stopping dead at the wall
             // would leave x well short of 2.
             EXPECT_GT(f.x, 2.f) << "the rest of the move should carry along the wall";
         }},
        {"run into a corner", 45, true,
         [](KitWorld& w) {
             w.WallAlongX(-5, 2.5f, 2.5f, 3);
             // The side wall's near face is at 2.6 - 0.1 = 2.5 and the front wall's is at 2.4,
             // which gives the two upper limits below.
             w.Box("Side", Vec3(2.6f, 1.5f, 0), Vec3(0.2f, 3, 5));
         },
         [](const Vec3& f, float r) {
             EXPECT_LE(f.z, 2.4f - r + 0.01f);
             EXPECT_LE(f.x, 2.5f - r + 0.01f);
             // The lower limits catch a player who sticks early or is thrown back out of the
             // corner.
             EXPECT_GT(f.z, 1.5f);
             EXPECT_GT(f.x, 1.5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitWorld w;
        w.Floor();
        c.walls(w);
        PlayerRig p = w.Player(Vec3(0, 0, 0), c.yaw);
        // Must be set before the run starts; 0 keeps the controller's own speed.
        if (c.runSpeed > 0) p.controller->runSpeed = c.runSpeed;
        w.Hold(KeyCode::W);
        if (c.run) w.Hold(KeyCode::LeftShift);
        w.Run(3.0);
        c.check(p.feet(), p.controller->capsuleRadius);
        // Being pushed out of a wall must not lift the player or press them into the floor, so
        // height is checked in each case.
        EXPECT_NEAR(p.feet().y, 0.f, 0.03f) << "the player left the floor";
        EXPECT_TRUE(p.controller->grounded());
    }
}

TEST(PlayerController, WalksUpStepsButNotUpWalls) {
    struct Case {
        float height;
        bool climbs;
    };
    // The climbable height lies between the last two values: 0.34 must still be climbed and 0.6
    // must not.
    for (const Case c : {Case{0.2f, true}, Case{0.34f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.height);
        KitWorld w;
        w.Floor();
        // Centred at half its height, the box rests on the floor. It is 6 deep around z 5, so its
        // front face is at z 2.
        w.Box("Step", Vec3(0, c.height / 2, 5), Vec3(4, c.height, 6));
        PlayerRig p = w.Player(Vec3(0, 0, 0));
        w.Hold(KeyCode::W);
        w.Run(2.0);
        if (c.climbs) {
            EXPECT_NEAR(p.feet().y, c.height, 0.03f);
            // Half a metre past the front face, so the player walked on along the top and isn't
            // just caught on the edge.
            EXPECT_GT(p.feet().z, 2.5f);
        } else {
            EXPECT_NEAR(p.feet().y, 0.f, 0.03f);
            EXPECT_LE(p.feet().z, 2.f - p.controller->capsuleRadius + 0.01f);
        }
    }
}

TEST(PlayerController, RunningIsShiftWithForwardAndIsHeard) {
    // Running needs both keys: Shift alone stands still, W alone walks, and Shift with S goes
    // backwards without running or being heard.
    struct Case {
        std::vector<KeyCode> keys;
        bool running;
    };
    const Case cases[] = {
        {{KeyCode::LeftShift, KeyCode::W}, true},
        {{KeyCode::W}, false},
        {{KeyCode::LeftShift}, false},
        {{KeyCode::LeftShift, KeyCode::S}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running);
        KitWorld w;
        w.Floor();
        PlayerRig p = w.Player(Vec3(0, 0, 0));
        // Behind a wall at the player's back: it can only hear them.
        w.WallAlongX(-6, 6, -1.5f, 3);
        // Turned by 180 degrees it looks along -z, away from the player, so sight is ruled out
        // twice over.
        Neighbour* n = w.MakeNeighbour(Vec3(0, 0, -4), 180);
        w.Run(0.1);
        const Vec3 start = p.feet();
        for (KeyCode k : c.keys) w.Hold(k);
        w.Run(1.0);
        EXPECT_EQ(p.controller->running(), c.running);
        EXPECT_FALSE(n->seesPlayer());
        if (c.running) {
            EXPECT_NEAR(glm::distance(p.feet(), start), p.controller->runSpeed, 0.25f);
            // Ends the test here if nothing was heard, because the optional is dereferenced next.
            ASSERT_TRUE(n->lastHeardNoise().has_value());
            // Footsteps fall every few tenths of a second, so the last one is a little behind.
            EXPECT_LT(glm::distance(*n->lastHeardNoise(), p.feet()), 2.f);
            EXPECT_EQ(n->state(), NeighbourState::Investigate);
        } else {
            EXPECT_FALSE(n->lastHeardNoise().has_value());
            EXPECT_EQ(n->state(), NeighbourState::Patrol);
        }
    }
}

TEST(PlayerController, RunningFootstepsCarryOnlyTheirRadius) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0, 0, 0));
    p.controller->runNoiseRadius = 6;
    w.WallAlongX(-6, 6, -1.5f, 3);
    // The player starts 3 m from one neighbour and 8 m from the other and runs away from both.
    // With a radius of 6 the far one is out of range from the first footstep on.
    Neighbour* near = w.MakeNeighbour(Vec3(0, 0, -3), 180);
    Neighbour* far = w.MakeNeighbour(Vec3(0, 0, -8), 180);
    w.Hold(KeyCode::LeftShift);
    w.Hold(KeyCode::W);
    w.Run(0.5);
    EXPECT_TRUE(near->lastHeardNoise().has_value());
    EXPECT_FALSE(far->lastHeardNoise().has_value());
}

// Landing faster than the safe speed costs hit points by the speed over it; the floor holds.
TEST(PlayerController, FallDamageByLandingSpeed) {
    struct Case {
        float height;
    };
    for (const Case c : {Case{0.3f}, Case{1.f}, Case{4.f}, Case{7.f}, Case{12.f}}) {
        SCOPED_TRACE(c.height);
        KitWorld w;
        HookLog hooks;
        hooks.Install(w.engine());
        w.Floor();
        PlayerRig p = w.Player(Vec3(0, c.height, 0));
        w.Run(2.5);
        ASSERT_TRUE(p.controller->grounded());
        EXPECT_NEAR(p.feet().y, 0.f, 0.03f);
        // Speed after a free fall from rest, v = sqrt(2gh), from the controller's own gravity.
        const float expectedSpeed = std::sqrt(2 * p.controller->gravity * c.height);
        const float speed = p.controller->lastLandingSpeed();
        // The allowance grows with speed because the fall is worked out in steps: a landing at 10
        // m/s may be off by 0.1 + 0.4 = 0.5.
        EXPECT_NEAR(speed, expectedSpeed, 0.1f + 0.04f * expectedSpeed);
        // Damage is checked against the measured speed, not the ideal one, so that the stepping
        // error stays out of it and the tolerance can be tight. Landing 2 m/s over the safe speed
        // costs twice `fallDamagePerSpeed`; landing right at it costs nothing.
        const float over = speed - p.controller->safeLandingSpeed;
        if (over > 0) {
            EXPECT_EQ(hooks.damaged, 1);
            EXPECT_NEAR(p.health->hitPoints, 100 - over * p.controller->fallDamagePerSpeed, 1e-3f);
        } else {
            EXPECT_EQ(hooks.damaged, 0);
            EXPECT_EQ(p.health->hitPoints, 100);
        }
    }
}

TEST(PlayerController, WalkingDownASmallStepIsNoFall) {
    KitWorld w;
    HookLog hooks;
    hooks.Install(w.engine());
    w.Floor();
    // The top is at 0.3 and the edge at z 1, so the player starts on it and walks off within the
    // run.
    w.Box("Landing", Vec3(0, 0.15f, 0), Vec3(2, 0.3f, 2));
    PlayerRig p = w.Player(Vec3(0, 0.3f, 0));
    w.Run(0.3);
    ASSERT_NEAR(p.feet().y, 0.3f, 0.03f);
    w.Hold(KeyCode::W);
    w.Run(1.5);
    EXPECT_NEAR(p.feet().y, 0.f, 0.03f);
    EXPECT_GT(p.feet().z, 2.f);
    EXPECT_TRUE(p.controller->grounded());
    EXPECT_EQ(hooks.damaged, 0);
}

TEST(PlayerController, JumpsAndLandsUnhurt) {
    KitWorld w;
    HookLog hooks;
    hooks.Install(w.engine());
    w.Floor();
    PlayerRig p = w.Player(Vec3(0, 0, 0));
    w.Run(0.2);
    w.Hold(KeyCode::Space);
    float highest = 0;
    // Height is sampled each frame because the peak falls somewhere in mid-jump.
    for (int i = 0; i < 60; ++i) {
        w.engine().Frame();
        highest = std::max(highest, p.feet().y);
    }
    w.Release(KeyCode::Space);
    w.Run(0.5);
    const float v = p.controller->jumpSpeed;
    // The peak of a throw is v² / 2g; a jump speed of 5 under a gravity of 10 would give 1.25 m.
    EXPECT_NEAR(highest, v * v / (2 * p.controller->gravity), 0.1f);
    EXPECT_NEAR(p.feet().y, 0.f, 0.03f);
    // Landing at the height of take-off brings back about the jump speed, which therefore has to
    // stay below the safe landing speed.
    EXPECT_EQ(hooks.damaged, 0);
}

TEST(PlayerController, HeadHitsTheCeilingOnAJump) {
    KitWorld w;
    w.Floor();
    w.Box("Ceiling", Vec3(0, 2.2f, 0), Vec3(4, 0.2f, 4));
    PlayerRig p = w.Player(Vec3(0, 0, 0));
    w.Run(0.2);
    w.Hold(KeyCode::Space);
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        w.engine().Frame();
        // The top of the head is the feet plus the capsule's height. The ceiling's underside is at
        // 2.2 - 0.1 = 2.1.
        highest = std::max(highest, p.feet().y + p.controller->capsuleHeight);
    }
    EXPECT_LE(highest, 2.1f + 1e-3f);
    EXPECT_NEAR(p.feet().y, 0.f, 0.03f);
}

TEST(PlayerController, DisabledInputStopsMovingJumpingAndLooking) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0, 0, 0));
    w.Run(0.2);
    p.input->SetEnabled(false);
    w.Hold(KeyCode::W);
    w.Hold(KeyCode::Space);
    for (int i = 0; i < 30; ++i) {
        // Fed anew each frame, 300 pixels each way in all, so a look that got through even once
        // would show in yaw or pitch.
        w.engine().input().AddMouseDelta(Vec2(10, 10));
        w.engine().Frame();
    }
    EXPECT_NEAR(glm::length(p.feet()), 0.f, 1e-3f);
    EXPECT_NEAR(Yaw(p.root->transform()), 0.f, 1e-3f);
    EXPECT_NEAR(p.camera->transform()->localEulerAngles().x, 0.f, 1e-3f);
    EXPECT_FALSE(p.controller->running());

    // Space goes up before input returns, so no jump follows. W stays down, and walking has to
    // resume without a new press.
    w.Release(KeyCode::Space);
    p.input->SetEnabled(true);
    w.Run(0.5);
    EXPECT_GT(p.feet().z, 0.9f);
}

TEST(CameraControl, YawTurnsTheBodyAndPitchTheCameraWithinItsLimits) {
    KitWorld w;
    w.Floor();
    PlayerRig p = w.Player(Vec3(0, 0, 0));
    w.Run(0.1);
    const float sensitivity = p.input->lookSensitivity;
    w.engine().input().AddMouseDelta(Vec2(100, 50));
    w.engine().Frame();
    EXPECT_NEAR(Yaw(p.root->transform()), 100 * sensitivity, 0.01f);
    EXPECT_NEAR(p.camera->transform()->localEulerAngles().x, 50 * sensitivity, 0.01f);
    // The camera rides on the body, so it turns with the yaw and keeps its own pitch only.
    EXPECT_NEAR(Yaw(p.camera->transform()), 100 * sensitivity, 0.01f);

    // A pull this long would go far past the limit, so the pitch has to stop exactly at
    // `maxPitch`. With no sideways part, the yaw stays as it was for the walk below.
    w.engine().input().AddMouseDelta(Vec2(0, 10000));
    w.engine().Frame();
    EXPECT_NEAR(p.camera->transform()->localEulerAngles().x, p.look->maxPitch, 0.01f);

    // Walking follows where the body faces.
    w.Hold(KeyCode::W);
    w.Run(1.0);
    const float a = glm::radians(100 * sensitivity);
    // Normalised so that the heading is compared, whatever distance was covered.
    const Vec3 dir = glm::normalize(Vec3(p.feet().x, 0, p.feet().z));
    EXPECT_NEAR(dir.x, std::sin(a), 0.02f);
    EXPECT_NEAR(dir.z, std::cos(a), 0.02f);
}

// The player's chosen look speed scales the rig's own, and invert turns pitch the other way,
// while yaw keeps its direction.
TEST(CameraControl, ThePlayersLookSettingsScaleAndInvertTheLook) {
    struct Case {
        LookSettings look;
        float yawPerPixel, pitchPerPixel;  // in units of the rig's sensitivity
    };
    for (const Case& c :
         {Case{{1, false}, 1, 1}, Case{{2, false}, 2, 2}, Case{{0.5f, true}, 0.5f, -0.5f}}) {
        SCOPED_TRACE(testing::Message()
                     << c.look.mouseScale << (c.look.invertY ? " inverted" : ""));
        KitWorld w;
        w.Floor();
        PlayerRig p = w.Player(Vec3(0, 0, 0));
        LookSettings::Set(w.engine(), c.look);
        w.Run(0.1);
        const float sensitivity = p.input->lookSensitivity;
        w.engine().input().AddMouseDelta(Vec2(40, 20));
        w.engine().Frame();
        // At half scale, 40 pixels turn the body as 20 would; inversion must not touch the yaw.
        EXPECT_NEAR(Yaw(p.root->transform()), 40 * sensitivity * c.yawPerPixel, 0.01f);
        float pitch = p.camera->transform()->localEulerAngles().x;
        // Euler angles can come back as 0 to 360, where a pitch of -10 reads as 350. Folding the
        // upper half down makes the inverted case comparable.
        if (pitch > 180) pitch -= 360;
        EXPECT_NEAR(pitch, 20 * sensitivity * c.pitchPerPixel, 0.01f);
    }
}

}  // namespace
}  // namespace sh::test
