// The level controller in a play scene loaded from its scene file: what it sets up from the
// stored choices, the two star timers second by second, kills and head shots arriving through
// the kit's hooks, completion and failure, and pausing.
#include "progress/LevelsController.h"

#include "gameplay/GameHooks.h"
#include "platform/core/Core.h"
#include "platform/kit/Kit.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/PrefsTestSupport.h"
#include "progress/PrefsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using sh::Json;

// Two levels: a time trial of 60 s (3 stars until 40, 2 until 20) with two waves of 3 and 2
// enemies, a friendly in each, and one head shot asked for; and a free-time level (30 / 60).
Json PlayScene(bool clearStore = false) {
    // Makes a character with a head whose BodyPart points back at the character's own damage
    // component by path. The wave and the name must therefore match where the object is placed in
    // the level below.
    auto enemy = [](const std::string& wave, const std::string& name, bool friendly = false) {
        const std::string path = "Levels/Level0/" + wave + "/" + name;
        return Json{{"name", name},
                    {"components",
                     {{{"type", "CharacterDamage"}, {"hitPoints", 10}, {"friendly", friendly}}}},
                    {"children",
                     {{{"name", "Head"},
                       {"components",
                        {{{"type", "BodyPart"},
                          {"character", path + ":CharacterDamage"},
                          {"isHead", true}}}}}}}};
    };
    // The enemy and friendly counts of a wave are stated apart from its children, so they must be
    // kept in step by hand: three enemies and one friendly in Wave0, two and one in Wave1.
    Json level0 = {
        {"name", "Level0"},
        {"components",
         {{{"type", "LevelTimeTrial"},
           {"LevelStartMessage", "Clear the house"},
           {"levelsTime", 60},
           {"timeFor3Star", 40},
           {"timeFor2Star", 20},
           {"headShotCount", 1},
           {"cashFor1Star", 25},
           {"playerStartPosition", "Levels/Level0/Start"},
           {"levelsWave",
            {{{"waveParent", "Levels/Level0/Wave0"}, {"levelsEnemy", 3}, {"levelsFriendly", 1}},
             {{"waveParent", "Levels/Level0/Wave1"},
              {"levelsEnemy", 2},
              {"levelsFriendly", 1}}}}}}},
        {"children",
         {{{"name", "Start"}, {"position", {4, 0, -2}}, {"rotation", {0, 90, 0}}},
          {{"name", "Wave0"},
           {"children",
            {enemy("Wave0", "E0"), enemy("Wave0", "E1"), enemy("Wave0", "E2"),
             enemy("Wave0", "F0", true)}}},
          {{"name", "Wave1"},
           {"children",
            {enemy("Wave1", "E3"), enemy("Wave1", "E4"), enemy("Wave1", "F1", true)}}}}}};
    // Wave0 has no characters here, as the tests of this level look at its set-up and its clock
    // and kill nobody. It names no cash reward, so a reward of 0 is expected.
    Json level1 = {
        {"name", "Level1"},
        {"components",
         {{{"type", "LevelFreeTime"},
           {"timeFor3Star", 30},
           {"timeFor2Star", 60},
           {"playerStartPosition", "Levels/Level1/Start"},
           {"levelsWave", {{{"waveParent", "Levels/Level1/Wave0"}, {"levelsEnemy", 1}}}}}}},
        {"children", {{{"name", "Start"}, {"position", {-7, 0, 3}}}, {{"name", "Wave0"}}}}};
    // The weapon inventory starts with 7, a value no case expects, so a 1 or a 3 found later must
    // have been set by the controller. The order of the levels list gives the numbers stored as
    // the current level: 0 is the time trial, 1 the free-time level.
    return Json{{"name", "Play"},
                {"objects",
                 {{{"name", "Player"},
                   {"tag", "Player"},
                   {"components", {{{"type", "PlayerHealth"}}}},
                   {"children",
                    {{{"name", "Weapons"},
                      {"components", {{{"type", "WeaponInventory"}, {"firstWeapon", 7}}}}}}}},
                  {{"name", "Levels"}, {"children", {level0, level1}}},
                  {{"name", "LevelController"},
                   {"components",
                    {{{"type", "LevelsController"},
                      {"isClearPrefsStore", clearStore},
                      {"levels", {"Levels/Level0", "Levels/Level1"}},
                      {"player", "Player/Weapons:WeaponInventory"},
                      {"ourPlayer", "Player"}}}}}}}};
}

// Holds a store in a test directory and an engine that uses it. Tests that loop over cases call
// TearDown, clear the directory and call SetUp again, so each case starts from an empty store and
// a new scene. The game-over and level-complete flags are static and outlive an engine; loading a
// scene is expected to reset them.
class LevelsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // On a repeated SetUp this destroys the previous store, which is why TearDown must have
        // dropped the engine first.
        store = std::make_unique<sh::PrefsStore>(dir.Path());
        store->Load();
        engine = std::make_unique<sh::Engine>();
        sh::PrefsStore::Install(*engine, store.get());
        engine->logger().SetEcho(false);
        engine->logger().StartCapture();
        InstallGameHooks(*engine);
    }
    // The engine was given a bare pointer to the store, so it has to go before the store does.
    void TearDown() override { engine.reset(); }

    LevelsController* Load(bool clearStore = false) {
        // Loaded to play a level, as the level grid does.
        LevelsController::levelRequested = true;
        sh::SceneLoader loader(engine->assets());
        auto built = loader.Build(PlayScene(clearStore), "Play.json");
        // A problem in the scene, such as a path that leads nowhere, fails the test here with its
        // message instead of showing up later as a puzzling value.
        for (const auto& problem : built.problems) ADD_FAILURE() << problem.message;
        for (auto& root : built.roots) engine->AddRoot(std::move(root));
        // One frame lets the controller wake and set up its level, so the caller gets it ready to
        // check.
        engine->Frame();
        return engine->FindObject("LevelController")->GetComponent<LevelsController>();
    }
    sh::GameObject* Find(const std::string& path) { return engine->FindObject(path); }
    sh::CharacterDamage* Character(const std::string& path) {
        return Find("Levels/Level0/" + path)->GetComponent<sh::CharacterDamage>();
    }
    // 100 damage against 10 hit points kills in one hit.
    void Kill(const std::string& path) { Character(path)->ApplyDamage(100, nullptr, true); }
    // Hits the head's BodyPart, which passes the damage on to its character, so one call gives
    // both a kill and a head shot.
    void HeadShot(const std::string& path) {
        Find("Levels/Level0/" + path + "/Head")
            ->GetComponent<sh::BodyPart>()
            ->ApplyDamage(100, nullptr, true);
    }

    // Frames until the condition holds; false when it does not within `seconds`.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = sh::Time::realtimeSinceStartup(*engine) + seconds;
        // The condition is tested before the clock, so one that already holds returns true without
        // running a frame, and one met by the last frame still counts.
        while (!done()) {
            if (sh::Time::realtimeSinceStartup(*engine) > end) return false;
            engine->Frame();
        }
        return true;
    }

    // Starts a timer as the level's start button would and records, tick by tick, the timer
    // value each tick saw and the stars it left; `onTick` may act between ticks.
    std::map<int, int> RunTimer(LevelsController& c, const char* timer, int maxTicks,
                                const std::function<void(int seen)>& onTick = nullptr) {
        std::map<int, int> starsAfterSeeing;
        // Looked up by name, as a scene's button would call it, which also proves that the method
        // is registered and takes no argument.
        const auto* method = c.Type().FindMethod(timer, sh::ArgKind::None);
        EXPECT_NE(method, nullptr) << timer << " is callable by name";
        if (!method) return starsAfterSeeing;
        // Taken before the call, because the first tick runs inside it: a 60 s trial is at 59 when
        // CallMethod returns, and the stars are filed under 60.
        int seen = c.levelsTime;
        sh::CallMethod(c, *method, {});
        for (int tick = 0; tick < maxTicks; ++tick) {
            // A tick that ends the level leaves no entry, nor does one that does not move the
            // time. The map therefore holds just the ticks that counted.
            if (LevelsController::isGameOver || c.levelsTime == seen) break;
            starsAfterSeeing[seen] = c.levelsStar;
            // Runs after the tick that saw this value, so at 50 the clock already reads 49 and a
            // kill made here is first felt by the tick that sees 49.
            if (onTick) onTick(seen);
            seen = c.levelsTime;
            // Ticks come a second apart, so 1.5 s is enough for one and too short for two. Waiting
            // on the game-over flag as well catches the last tick, which changes no time.
            if (!RunUntil([&] { return c.levelsTime != seen || LevelsController::isGameOver; },
                          1.5))
                break;
        }
        return starsAfterSeeing;
    }

    sh::test::PrefsDir dir;
    std::unique_ptr<sh::PrefsStore> store;
    std::unique_ptr<sh::Engine> engine;
};

TEST_F(LevelsControllerTest, SetsUpTheStoredLevel) {
    struct Case {
        const char* name;
        int storedLevel;  // -1: nothing stored
        int storedGun;
        bool gunOwned;  // the shop lets only an owned gun be chosen
        const char* active;
        const char* inactive;
        int firstWeapon;
        int time, min3, min2, enemies, friendlies;
        sh::Vec3 start;
        float yaw;
    };
    // Enemies are those of the first wave, while friendlies are summed over the level's waves: 3
    // and 2 for the time trial. Where no owned gun is chosen, the first weapon falls back to 1.
    const Case cases[] = {
        {"a fresh store",
         -1,
         -1,
         true,
         "Levels/Level0",
         "Levels/Level1",
         1,
         60,
         40,
         20,
         3,
         2,
         {4, 0, -2},
         90},
        {"the second level with gun 3",
         1,
         3,
         true,
         "Levels/Level1",
         "Levels/Level0",
         3,
         0,
         30,
         60,
         1,
         0,
         {-7, 0, 3},
         0},
        // Written by a shop that chose whatever gun was on show.
        {"gun 3 chosen but never bought",
         1,
         3,
         false,
         "Levels/Level1",
         "Levels/Level0",
         1,
         0,
         30,
         60,
         1,
         0,
         {-7, 0, 3},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        dir.Clear();
        SetUp();
        if (c.storedLevel >= 0) PrefsManager::setCurrentLevel(*engine, c.storedLevel);
        if (c.storedGun >= 0) PrefsManager::setSelectedGun(*engine, c.storedGun);
        // Leaving the gun's status unset makes it a chosen gun that was never bought.
        if (c.storedGun >= 0 && c.gunOwned)
            PrefsManager::setGunStatus(*engine, c.storedGun, PrefsManager::unLocked);
        LevelsController* lc = Load();
        const auto lines = engine->logger().CapturedTexts();
        // The log must name the gun when it is refused and stay silent otherwise, including when
        // none was stored.
        EXPECT_EQ(std::any_of(lines.begin(), lines.end(),
                              [](const std::string& l) {
                                  return l.find("the selected gun 3 is not owned") !=
                                         std::string::npos;
                              }),
                  !c.gunOwned);
        ASSERT_NE(lc, nullptr);
        EXPECT_EQ(LevelsController::instence.Get(), lc);
        EXPECT_TRUE(Find(c.active)->activeSelf());
        EXPECT_FALSE(Find(c.inactive)->activeSelf());
        EXPECT_EQ(Find("Player/Weapons")->GetComponent<sh::WeaponInventory>()->firstWeapon,
                  c.firstWeapon);
        EXPECT_EQ(lc->currentLevel.Get(), Find(c.active)->GetComponent<Level>());
        EXPECT_EQ(lc->levelsWave, 0);
        EXPECT_EQ(lc->levelsStar, 3);
        EXPECT_EQ(lc->wavesEnemy, c.enemies);
        EXPECT_EQ(lc->levelsFriendly, c.friendlies);
        EXPECT_EQ(lc->levelsTime, c.time);
        EXPECT_EQ(lc->levelsMin3StarTime, c.min3);
        EXPECT_EQ(lc->levelsMin2StarTime, c.min2);
        // Only the time trial sets cashFor1Star, so the free-time level is worth 0.
        EXPECT_EQ(lc->levelsReward, c.storedLevel == 1 ? 0 : 25);
        // The player starts at neither place in the scene file, so matching position and yaw show
        // that it was moved to the level's Start object.
        const sh::Transform* player = Find("Player")->transform();
        EXPECT_NEAR(glm::distance(player->position(), c.start), 0.f, 1e-4f);
        EXPECT_NEAR(player->eulerAngles().y, c.yaw, 1e-3f);
        const std::string level = c.active;
        EXPECT_TRUE(Find(level + "/Wave0")->activeSelf());
        // The second level has no Wave1, so the lookup gives null there and the check is skipped.
        if (sh::GameObject* second = Find(level + "/Wave1")) {
            EXPECT_FALSE(second->activeSelf());
        }
        EXPECT_FALSE(LevelsController::isGameOver);
        EXPECT_FALSE(LevelsController::isLevelComplete);
    }
}

TEST_F(LevelsControllerTest, TheClearFlagWipesTheStoreBeforeAnythingIsRead) {
    // These differ from what an empty store gives, so a value read before the wipe would show:
    // level 1 would be active and gun 4 would be asked for.
    PrefsManager::setCurrentLevel(*engine, 1);
    PrefsManager::setSelectedGun(*engine, 4);
    PrefsManager::setTotalCash(*engine, 500);
    // Compared again after the load to show that the wipe itself did not write a save.
    const uint64_t savedGeneration = store->generation();
    LevelsController* lc = Load(/*clearStore=*/true);
    EXPECT_TRUE(store->entries().empty());
    EXPECT_TRUE(Find("Levels/Level0")->activeSelf());
    EXPECT_EQ(Find("Player/Weapons")->GetComponent<sh::WeaponInventory>()->firstWeapon, 1);
    EXPECT_EQ(lc->levelsTime, 60);
    // The wipe waits in memory for the store's own save when the game pauses or quits.
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(store->generation(), savedGeneration);
    ASSERT_TRUE(store->SaveIfDirty());
    // A second store on the same directory sees what was written to disk, not what the first holds
    // in memory.
    sh::PrefsStore reread(dir.Path());
    reread.Load();
    EXPECT_TRUE(reread.entries().empty());
}

TEST_F(LevelsControllerTest, TimeTrialLosesStarsOnTheTicksThatSeeTheThresholds) {
    LevelsController* lc = Load();
    const double started = sh::Time::time(*engine);
    const auto stars = RunTimer(*lc, "levelsCountDownTime", 100);
    ASSERT_EQ(stars.size(), 60u) << "ticks see 60 down to 1";
    for (const auto& [seen, left] : stars) {
        SCOPED_TRACE(seen);
        // The tick that sees 40 takes the third star and the one that sees 20 the second, so 41
        // still leaves three stars and 21 two.
        EXPECT_EQ(left, seen > 40 ? 3 : seen > 20 ? 2 : 1);
    }
    EXPECT_EQ(lc->levelsTime, 0);
    ASSERT_TRUE(RunUntil([] { return LevelsController::isGameOver; }, 1.5))
        << "the tick after 1 ends the level";
    // The first tick runs at once and sees 60, the one that sees 1 comes 59 s later, and the one
    // that sees 0 ends the level at 60 s.
    EXPECT_NEAR(sh::Time::time(*engine) - started, 60.0, 0.1);
    EXPECT_FALSE(lc->IsInvoking("levelsCountDownTime")) << "no tick after the end";
    EXPECT_FALSE(LevelsController::isLevelComplete);
}

TEST_F(LevelsControllerTest, FreeTimeCountsUpAndNeverEnds) {
    PrefsManager::setCurrentLevel(*engine, 1);
    LevelsController* lc = Load();
    const auto stars = RunTimer(*lc, "CountLevelsTime", 80);
    ASSERT_EQ(stars.size(), 80u);
    // Counting up, the first tick sees 0, so 80 ticks see 0 to 79 and pass both thresholds, 30 and
    // 60.
    EXPECT_EQ(stars.begin()->first, 0);
    for (const auto& [seen, left] : stars) {
        SCOPED_TRACE(seen);
        EXPECT_EQ(left, seen < 30 ? 3 : seen < 60 ? 2 : 1);
    }
    EXPECT_FALSE(LevelsController::isGameOver);
    // The next tick is still pending after the last star limit, so the clock runs on with one
    // star.
    EXPECT_TRUE(lc->IsInvoking("CountLevelsTime"));
}

// Friendly kills cost a star each; the timers then lower the rest as usual.
TEST_F(LevelsControllerTest, FriendlyKillsBeforeTheThreeStarTime) {
    struct Case {
        std::vector<const char*> friendlies;
        int afterKills, after40, after20;
        bool endsAt39;
    };
    // One friendly leaves 2 stars, the tick that sees 40 makes it 1, and the one that sees 20
    // takes no more. Two friendlies leave 1, which is gone at 40, so after20 is not read in that
    // case.
    const Case cases[] = {
        {{"Wave0/F0"}, 2, 1, 1, false},
        {{"Wave0/F0", "Wave1/F1"}, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friendlies.size());
        TearDown();
        dir.Clear();
        SetUp();
        LevelsController* lc = Load();
        int afterKills = -1;
        const auto stars = RunTimer(*lc, "levelsCountDownTime", 100, [&](int seen) {
            if (seen != 50) return;
            // F1 belongs to the second wave, which has not opened yet; its kill counts all the
            // same.
            for (const char* f : c.friendlies) Kill(f);
            afterKills = lc->levelsStar;
        });
        EXPECT_EQ(afterKills, c.afterKills);
        EXPECT_EQ(lc->levelsFriendly, 2 - int(c.friendlies.size()));
        ASSERT_TRUE(stars.count(40));
        EXPECT_EQ(stars.at(40), c.after40);
        if (c.endsAt39) {
            EXPECT_TRUE(LevelsController::isGameOver);
            EXPECT_FALSE(stars.count(39)) << "the tick after the last star went ends the level";
            // The ending tick finds no stars and stops before counting down, so the clock stays at
            // 39.
            EXPECT_EQ(lc->levelsTime, 39);
        } else {
            ASSERT_TRUE(stars.count(20));
            EXPECT_EQ(stars.at(20), c.after20);
            EXPECT_EQ(stars.size(), 60u);
        }
    }
}

TEST_F(LevelsControllerTest, AFriendlyKillWithNoFriendliesLeftCostsNothing) {
    LevelsController* lc = Load();
    // Set by hand to stand for a level whose friendlies are used up, while F0 is in fact still
    // alive.
    lc->levelsFriendly = 0;
    Kill("Wave0/F0");
    EXPECT_EQ(lc->levelsStar, 3);
    EXPECT_EQ(lc->levelsFriendly, 0);
    EXPECT_EQ(lc->wavesEnemy, 3) << "a friendly is never counted as an enemy";
}

TEST_F(LevelsControllerTest, WavesOpenInTurnAndTheLastCompletesWithEnoughHeadShots) {
    struct Case {
        const char* name;
        bool headShotFirst;
        bool headShotLast;
        bool complete;
    };
    const Case cases[] = {
        {"a head shot counted earlier", true, false, true},
        // Nothing is left to shoot: the level fails rather than waiting for ever.
        {"no head shot", false, false, false},
        // The kit counts the head hit just after the kill it made; it still completes the level.
        {"the head shot is the last kill", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        dir.Clear();
        SetUp();
        LevelsController* lc = Load();
        // Either way E0 is one enemy fewer: the head shot must not count it twice, or wavesEnemy
        // would not be 1 after E1.
        if (c.headShotFirst)
            HeadShot("Wave0/E0");
        else
            Kill("Wave0/E0");
        Kill("Wave0/E1");
        EXPECT_EQ(lc->wavesEnemy, 1);
        EXPECT_FALSE(Find("Levels/Level0/Wave1")->activeSelf());
        Kill("Wave0/E2");
        // E2 was the first wave's last enemy, so the index moves to 1 and the count is refilled
        // from the second wave in the same call, without a frame in between.
        EXPECT_EQ(lc->levelsWave, 1);
        EXPECT_EQ(lc->wavesEnemy, 2);
        EXPECT_TRUE(Find("Levels/Level0/Wave1")->activeSelf());
        EXPECT_TRUE(Find("Levels/Level0/Wave0")->activeSelf()) << "earlier waves stay";
        Kill("Wave1/E3");
        EXPECT_FALSE(LevelsController::isLevelComplete);
        if (c.headShotLast)
            HeadShot("Wave1/E4");
        else
            Kill("Wave1/E4");
        // The index now stands one past the last wave, whether or not the level was completed.
        EXPECT_EQ(lc->levelsWave, 2);
        // With the head shot last, the level is complete by the time the damage call returns,
        // although the kill is counted before the head hit.
        EXPECT_EQ(LevelsController::isLevelComplete, c.complete);
        EXPECT_EQ(lc->IsInvoking("setLevelComplete"), c.complete);
        EXPECT_FALSE(LevelsController::isGameOver) << "the shortfall is judged a moment later";
        // Long enough for the delayed check of the head shots to run. It fails the level when the
        // one asked for is missing and leaves a completed level alone.
        engine->RunFor(0.2);
        EXPECT_EQ(LevelsController::isGameOver, !c.complete);
        EXPECT_EQ(lc->ending(), c.complete ? LevelEnd::Complete : LevelEnd::HeadShotsMissing);
    }
}

TEST_F(LevelsControllerTest, DeathFailsTheLevelOnceAndEnablingClearsTheFlags) {
    LevelsController* lc = Load();
    auto* health = Find("Player")->GetComponent<sh::PlayerHealth>();
    // The damage hook needs the task registry, which this scene does not have.
    sh::KitHooks::Of(*engine).playerDamaged = nullptr;
    health->ApplyDamage(1000, nullptr, true);
    // The flag goes up within the damage call, while setLevelFaild is only scheduled and has run
    // 0.6 s later. That it is no longer pending shows it does not repeat.
    EXPECT_TRUE(LevelsController::isGameOver);
    EXPECT_TRUE(lc->IsInvoking("setLevelFaild"));
    engine->RunFor(0.6);
    EXPECT_FALSE(lc->IsInvoking("setLevelFaild"));

    // Game over is already set from the death, so setting this one too makes sure that enabling
    // has both flags to clear.
    LevelsController::isLevelComplete = true;
    lc->SetEnabled(false);
    lc->SetEnabled(true);
    EXPECT_FALSE(LevelsController::isGameOver);
    EXPECT_FALSE(LevelsController::isLevelComplete);
}

TEST_F(LevelsControllerTest, PausingHoldsTheTimer) {
    LevelsController* lc = Load();
    // The first tick runs inside the call, taking 60 to 59, and the next is due a full second
    // later.
    lc->levelsCountDownTime();
    ASSERT_EQ(lc->levelsTime, 59);
    sh::Time::SetTimeScale(*engine, 0);
    engine->RunFor(5);
    EXPECT_EQ(lc->levelsTime, 59);
    sh::Time::SetTimeScale(*engine, 1);
    // The pause began straight after a tick, so the whole second is still to run: 1.05 s gives
    // exactly one more.
    engine->RunFor(1.05);
    EXPECT_EQ(lc->levelsTime, 58);
}

TEST_F(LevelsControllerTest, AStoredLevelThatDoesNotExistIsReported) {
    // The scene has levels 0 and 1, so 5 is past the end of the list.
    PrefsManager::setCurrentLevel(*engine, 5);
    LevelsController* lc = Load();
    // The controller still loads, but without a current level, so its methods have to cope with
    // null.
    EXPECT_EQ(lc->currentLevel.Get(), nullptr);
    bool named = false;
    for (const std::string& line : engine->logger().CapturedTexts(true))
        named |= line.find("stored level 5") != std::string::npos;
    EXPECT_TRUE(named);
    lc->checkIsLevelComplete();  // nothing to complete, and no crash
    EXPECT_FALSE(LevelsController::isLevelComplete);
}

}  // namespace

TEST_F(LevelsControllerTest, CompletingTheLevelRecordsItAndOpensTheNext) {
    LevelsController* lc = Load();
    lc->levelsCountDownTime();
    engine->RunFor(24.5);  // 25 ticks: the third star goes at 40 s left
    // The call ticks once at once and 24 more times in 24.5 s, so 60 - 25 = 35. The half second
    // keeps the check away from the moment of a tick.
    ASSERT_EQ(lc->levelsTime, 35);
    // This meets the one head shot the level asks for, so the remaining enemies can die by plain
    // hits. They are killed in wave order, as E2 is what opens the second wave.
    HeadShot("Wave0/E0");
    for (const char* e : {"Wave0/E1", "Wave0/E2", "Wave1/E3", "Wave1/E4"}) Kill(e);
    ASSERT_TRUE(LevelsController::isLevelComplete);

    EXPECT_EQ(PrefsManager::getLevelCompleteStatus(*engine, 0), "Completed");
    // The star lost at 40 s is the only one missing, and no friendly was hit.
    EXPECT_EQ(PrefsManager::getLevelsStars(*engine, 0), 2);
    EXPECT_EQ(PrefsManager::getLevelBestTime(*engine, 0), 25)
        << "a time trial records the time it took";
    EXPECT_EQ(PrefsManager::getCurrentLevelStatus(*engine, 1), "Unlocked");
    EXPECT_EQ(PrefsManager::getCurrentLevelStatus(*engine, 2), "") << "only the next level opens";
    EXPECT_FALSE(store->dirty()) << "saved at once";
}
