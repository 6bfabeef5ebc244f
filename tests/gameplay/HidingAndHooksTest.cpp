/*
 * Checks the zones that make the player invisible, and the game's reactions to damage and deaths
 * reported by the kit. The zone tests move the player or a carried item through trigger boxes, run
 * frames so that physics can notice the overlaps, and read the flag on the player's controller.
 * The hook tests build a small level around the fixture's player, call ApplyDamage directly and
 * read the level's counters and the static flags of LevelsController. StartPlay comes before any
 * helper and replaces the whole engine, so objects from an earlier case are gone, while static
 * flags are not part of what it rebuilds.
 */
#include "GameplayFixture.h"
#include "gameplay/InvisiblePlayer.h"
#include "progress/Level.h"

namespace gameplay_test {
namespace {

class HidingZones : public PlayFixture {
protected:
    // Call it after StartPlay, as the zone works on the player of the running scene. Make keeps
    // the object hidden until its parts are set, so the box is already a trigger when the zone
    // wakes.
    sh::GameObject* MakeZone(const std::string& name, sh::Vec3 centre, sh::Vec3 size) {
        return Make(name, centre, [&](sh::GameObject& o) {
            auto* box = o.AddComponent<sh::BoxCollider>();
            box->size = size;
            box->isTrigger = true;
            o.AddComponent<InvisiblePlayer>();
        });
    }
    bool Invisible() const {
        return Object("Player")->GetComponent<sh::PlayerController>()->invisible;
    }
    // Places the player in one jump rather than a walk, then runs four frames so that physics
    // steps and the zones can react before the flag is read.
    void MovePlayer(float x) {
        Object("Player")->transform()->SetPosition(sh::Vec3(x, 0, -20));
        engine->RunFrames(4);
    }
};

// Zone A spans x 9 to 11 and zone B 10.5 to 12.5. At 10.75 the player is in both; at 12 the
// capsule, 0.35 in radius, starts at 11.65 and so has left A but not B; at 20 it is clear of both.
// Leaving A must not end the hiding that B still gives.
TEST_F(HidingZones, LeavingOneOfTwoOverlappingZonesHidesThePlayerAgainAtTheNextStep) {
    StartPlay();
    MakeZone("ZoneA", sh::Vec3(10, 1, -20), sh::Vec3(2, 2, 2));
    MakeZone("ZoneB", sh::Vec3(11.5f, 1, -20), sh::Vec3(2, 2, 2));
    engine->RunFrames(1);
    MovePlayer(10.75f);
    EXPECT_TRUE(Invisible());
    MovePlayer(12);  // out of A, still in B
    EXPECT_TRUE(Invisible());
    MovePlayer(20);
    EXPECT_FALSE(Invisible());
}

// The zone lets go as soon as the player is out of it, whichever way the player came and
// whether the player stops there or creeps on.
TEST_F(HidingZones, LeavingTheHedgeEndsTheHidingAtOnceFromEitherSide) {
    struct Case {
        const char* what;
        float from;  // the side the walk starts on
        bool creep;
    };
    const Case cases[] = {
        {"walking east, stopping", -1, false},
        {"walking west, stopping", +1, false},
        {"walking east, creeping on", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartPlay();
        MakeZone("Hedge", sh::Vec3(7, 1, -5), sh::Vec3(2, 2, 2));
        engine->RunFrames(1);
        sh::Transform* player = Object("Player")->transform();
        const float edge = 1 + 0.35f;  // half the hedge and the capsule's radius
        // The hedge spans x 6 to 8. Coming from the west (from is -1), the walk starts at 3.65,
        // two units short of contact, and stops at 8.5, which leaves a gap of 0.15 between the
        // capsule and the far face. From the east it mirrors this, from 10.35 to 5.5.
        const float start = 7 + c.from * (edge + 2), stop = 7 - c.from * (edge + 0.15f);
        bool hidden = false;
        // The sign of from sets both the direction of the step and the end test, so one loop
        // serves both walks.
        for (float x = start; c.from < 0 ? x < stop : x > stop; x -= c.from * 0.08f) {
            player->SetPosition(sh::Vec3(x, 0, -5));
            engine->Frame();
            hidden = hidden || Invisible();
        }
        // Without this the checks below would also pass for a zone that never hid the player at
        // all.
        ASSERT_TRUE(hidden) << "the walk went through the hedge";
        for (int i = 0; i < 120; ++i) {
            // Creeping moves on away from the hedge by 0.0005 a frame, about 0.06 over the whole
            // loop, so the player is never quite at rest.
            const float x = stop - (c.creep ? c.from * 0.0005f * float(i) : 0.f);
            player->SetPosition(sh::Vec3(x, 0, -5));
            engine->Frame();
            // The first three frames are left out to give physics time to report the exit; from
            // then on one invisible frame fails the test.
            if (i >= 3) {
                ASSERT_FALSE(Invisible()) << "0.15 outside the hedge, frame " << i;
            }
        }
    }
}

TEST_F(HidingZones, ACarriedItemInAZoneHidesThePlayerOutsideIt) {
    StartPlay();
    MakeZone("Zone", sh::Vec3(10, 1, -10), sh::Vec3(1, 1, 1));
    sh::GameObject* ball = MakeItem("Ball", sh::Vec3(0, 1, 30));
    PickUp(ball);
    engine->RunFrames(2);
    ASSERT_FALSE(Invisible());
    // Moves only the hand, and the ball with it, into the zone. The player's own body stays more
    // than 5 units away, so the ball's collider alone must cause the hiding, because it now sits
    // in the player's hierarchy.
    Hand()->transform()->SetPosition(sh::Vec3(10, 1, -10));
    engine->RunFrames(3);
    EXPECT_TRUE(Invisible());
    EXPECT_GT(glm::distance(Object("Player")->transform()->position(), sh::Vec3(10, 0, -10)), 5.f);
    Hand()->transform()->SetPosition(sh::Vec3(0, 1, 30));
    engine->RunFrames(3);
    EXPECT_FALSE(Invisible());
}

TEST_F(HidingZones, OnlyThePlayersHierarchyCountsAndAZoneWithoutAPlayerDoesNothing) {
    StartPlay();
    sh::GameObject* zone = MakeZone("Zone", sh::Vec3(10, 1, -10), sh::Vec3(1, 1, 1));
    engine->RunFrames(1);
    auto* hiding = zone->GetComponent<InvisiblePlayer>();
    // Confirms the zone found its player; otherwise the stone would be ignored for the wrong
    // reason.
    ASSERT_EQ(hiding->player.Get(), Object("Player")->GetComponent<sh::PlayerController>());
    sh::GameObject* stone = MakeItem("Stone", sh::Vec3(0, 1, 30));
    // The handler is called directly, without physics, so the result depends only on whose
    // collider is passed in. The stone was never picked up and belongs to no player.
    hiding->OnTriggerEnter(stone->GetComponent<sh::Collider>());
    EXPECT_FALSE(Invisible());
    // With its reference cleared the zone has nobody to hide, so even the player's own collider
    // must pass without effect.
    hiding->player.Reset();
    hiding->OnTriggerEnter(Object("Player")->GetComponent<sh::Collider>());
    EXPECT_FALSE(Invisible());
}

class KitHookPoints : public PlayFixture {
protected:
    // A level controller over one level with one wave of `enemies`, arming and placing the
    // fixture's player, as the kit's counters expect it.
    LevelsController& MakeLevel(int enemies, int friendly) {
        // The controller needs a weapon inventory on the player, so one is added if the fixture's
        // player has none.
        sh::GameObject* player = Object("Player");
        auto* inventory = player->GetComponent<sh::WeaponInventory>();
        if (!inventory) inventory = player->AddComponent<sh::WeaponInventory>();
        sh::GameObject* start = Make("Start", sh::Vec3(0, 0, 30), [](sh::GameObject&) {});
        sh::GameObject* levelObject = Make("Level", sh::Vec3(0), [&](sh::GameObject& g) {
            auto* level = g.AddComponent<LevelFreeTime>();
            Level::Wave wave;
            wave.levelsEnemy = enemies;
            wave.levelsFriendly = friendly;
            level->levelsWave = {wave};
            level->playerStartPosition = start->transform();
        });
        // Made to play the level, as the level grid asks.
        LevelsController::levelRequested = true;
        // The level object and the request flag have to exist before this, because Make shows the
        // controller at the end and it picks its level then. The checks after it confirm the
        // starting state that later tests count from: the wave's numbers, three stars and no
        // headshots. They are EXPECTs because an ASSERT cannot be used in a function that returns
        // a value.
        sh::GameObject* o = Make("Levels", sh::Vec3(0), [&](sh::GameObject& g) {
            auto* controller = g.AddComponent<LevelsController>();
            controller->levels = {levelObject};
            controller->player = inventory;
            controller->ourPlayer = player;
        });
        auto* controller = o->GetComponent<LevelsController>();
        EXPECT_EQ(controller->currentLevel.Get(), levelObject->GetComponent<LevelFreeTime>());
        EXPECT_EQ(controller->wavesEnemy, enemies);
        EXPECT_EQ(controller->levelsFriendly, friendly);
        EXPECT_EQ(controller->levelsStar, 3);
        EXPECT_EQ(controller->levelsHeadshot, 0);
        return *controller;
    }
    // Has 50 hit points, so the 100 damage the tests deal kills in one blow.
    sh::CharacterDamage* MakeCharacter(const std::string& name, bool friendly) {
        return Make(name, sh::Vec3(0, 0, 40),
                    [&](sh::GameObject& o) {
                        auto* c = o.AddComponent<sh::CharacterDamage>();
                        c->hitPoints = 50;
                        c->friendly = friendly;
                    })
            ->GetComponent<sh::CharacterDamage>();
    }
    // The part is an object of its own, tied to the character only by the pointer. With head false
    // it is an ordinary body part, still named Head.
    sh::BodyPart* MakeHead(sh::CharacterDamage* character, bool head = true) {
        return Make("Head", sh::Vec3(0, 0, 40),
                    [&](sh::GameObject& o) {
                        auto* part = o.AddComponent<sh::BodyPart>();
                        part->character = character;
                        part->isHead = head;
                    })
            ->GetComponent<sh::BodyPart>();
    }
    sh::PlayerHealth& Health() const { return *Object("Player")->GetComponent<sh::PlayerHealth>(); }
};

TEST_F(KitHookPoints, AnyDamageToThePlayerStartsTheGameOverFirst) {
    StartPlay();
    // Being invulnerable keeps the hit points at 100, yet the catch view and the advert call must
    // still come, so the hook has to run before the damage is refused.
    Health().invulnerable = true;
    Health().ApplyDamage(1, nullptr, false);
    EXPECT_TRUE(Shown("NeighbourCamera"));
    EXPECT_EQ(HostCalls("ADShowChaPing"), 1);
    EXPECT_FLOAT_EQ(Health().hitPoints, 100);
    engine->RunFor(1.05);
    EXPECT_TRUE(Shown("HUD/GameOver"));
}

TEST_F(KitHookPoints, ThePlayersDeathFailsALevelThatHasNotEndedYet) {
    struct Case {
        const char* name;
        bool controller, complete, failed;
    };
    const Case cases[] = {
        {"playing", true, false, true},
        {"already complete", true, true, false},
        {"no level controller", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartPlay();
        if (c.controller) MakeLevel(1, 0);
        // Set after MakeLevel so that the controller's own start cannot overwrite it. SetUp clears
        // the static flags once per test, not once per case; the case without a controller follows
        // one that leaves isGameOver false.
        LevelsController::isLevelComplete = c.complete;
        Health().hitPoints = 1;
        Health().ApplyDamage(5, nullptr, true);
        EXPECT_TRUE(Health().dead);
        EXPECT_EQ(LevelsController::isGameOver, c.failed);
        EXPECT_TRUE(Logged("Die 玩家死亡"));
    }
}

TEST_F(KitHookPoints, AFriendlyKillCostsAStarOnlyWhileFriendsAreLeft) {
    struct Case {
        int friendlyBefore, friendlyAfter, starsAfter;
    };
    // With no friends left the count stays at 0 instead of going negative and all three stars
    // remain; with two, one kill leaves one friend and two stars. The enemy count stays at 1
    // either way.
    const Case cases[] = {{0, 0, 3}, {2, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friendlyBefore);
        StartPlay();
        LevelsController& level = MakeLevel(1, c.friendlyBefore);
        MakeCharacter("Friend", true)->ApplyDamage(100, nullptr, true);
        EXPECT_EQ(level.levelsFriendly, c.friendlyAfter);
        EXPECT_EQ(level.levelsStar, c.starsAfter);
        EXPECT_EQ(level.wavesEnemy, 1);
        EXPECT_FALSE(LevelsController::isLevelComplete);
    }
}

TEST_F(KitHookPoints, AnEnemyKillLowersTheWaveAndChecksForCompletionAtOnce) {
    StartPlay();
    LevelsController& level = MakeLevel(2, 0);
    sh::CharacterDamage* first = MakeCharacter("Enemy1", false);
    first->ApplyDamage(100, nullptr, false);  // whoever dealt it
    EXPECT_EQ(level.wavesEnemy, 1);
    EXPECT_FALSE(LevelsController::isLevelComplete);
    first->ApplyDamage(100, nullptr, true);  // already dead: nothing more
    EXPECT_EQ(level.wavesEnemy, 1);
    // The last kill takes the wave from 1 to 0, and completion is checked with no frame run in
    // between, so it must be set within the damage call itself.
    MakeCharacter("Enemy2", false)->ApplyDamage(100, nullptr, true);
    EXPECT_EQ(level.wavesEnemy, 0);
    EXPECT_TRUE(LevelsController::isLevelComplete);
}

TEST_F(KitHookPoints, EveryPlayerHitOnAHeadCountsEvenOnADeadEnemy) {
    StartPlay();
    // Five enemies keep the wave from running out, so the single kill cannot complete the level
    // during the test.
    LevelsController& level = MakeLevel(5, 0);
    sh::CharacterDamage* enemy = MakeCharacter("Enemy", false);
    sh::BodyPart* head = MakeHead(enemy);
    // Ten damage times ten is 100, enough to kill an enemy with 50 hit points through one hit on
    // the head. That hit lowers the wave to 4 and counts one headshot; the next finds the enemy
    // dead and raises only the headshots.
    head->damageMultiplier = 10;
    head->ApplyDamage(10, nullptr, true);
    EXPECT_TRUE(enemy->dead());
    EXPECT_EQ(level.wavesEnemy, 4);
    EXPECT_EQ(level.levelsHeadshot, 1);
    head->ApplyDamage(10, nullptr, true);
    EXPECT_EQ(level.levelsHeadshot, 2);
    head->ApplyDamage(10, nullptr, false);  // not the player's
    MakeHead(enemy, false)->ApplyDamage(10, nullptr, true);
    EXPECT_EQ(level.levelsHeadshot, 2);
    EXPECT_EQ(level.wavesEnemy, 4);
}

// MakeLevel is left out on purpose: the hooks for kills and head hits must do nothing when there
// is no controller to count for, while the damage itself still kills.
TEST_F(KitHookPoints, WithoutALevelControllerKillsAndHeadHitsChangeNothing) {
    StartPlay();
    sh::CharacterDamage* enemy = MakeCharacter("Enemy", false);
    MakeHead(enemy)->ApplyDamage(100, nullptr, true);
    EXPECT_TRUE(enemy->dead());
    EXPECT_FALSE(LevelsController::isLevelComplete);
}

}  // namespace
}  // namespace gameplay_test
