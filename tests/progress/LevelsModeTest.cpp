// The levels mode in the shipped play scene: a level loaded from the grid hides the story and
// waits for the start button, its enemies shoot back, and the result popup tells how it ended,
// pays the reward once and leads on to the same level, the next one or the menu.
#include "main/Game.h"
#include "platform/kit/EnemyGunner.h"
#include "platform/kit/Kit.h"
#include "platform/store/PrefsStore.h"
#include "platform/ui/Ui.h"
#include "progress/LevelResult.h"
#include "progress/LevelStatus.h"
#include "progress/LevelsController.h"
#include "progress/PrefsManager.h"
#include "support/EngineErrors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace sh::test {
namespace {

class LevelsModeTest : public ::testing::Test, public EngineErrorCheck {
public:  // the cases of a table play through these
    void SetUp() override {
        GameOptions o;
        o.assetsDir = AssetsDir();
        o.dataDir = dir.File("data");
        o.echoLog = false;
        o.startFirstScene = false;
        o.frameTime = 0.02;
        game = std::make_unique<Game>(o);
        engine().logger().StartCapture();
        // What the shop's first run leaves: level 0 open, cash to spend.
        PrefsManager::setCurrentLevelStatus(engine(), 0, PrefsManager::unLocked);
        PrefsManager::setTotalCash(engine(), 1000);
    }
    void TearDown() override {
        CheckEngineErrors(engine().logger());
        LevelsController::levelRequested = false;
    }

    Engine& engine() { return game->engine(); }
    GameObject* Obj(const std::string& path) {
        GameObject* o = engine().FindObject(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return o;
    }
    bool Shown(const std::string& path) { return Obj(path)->activeInHierarchy(); }
    std::string TextOf(const std::string& path) { return Obj(path)->GetComponent<Text>()->text; }
    void Press(const std::string& path) {
        GameObject* o = Obj(path);
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is hidden";
        o->GetComponent<Button>()->Press();
    }
    LevelsController& Controller() { return *LevelsController::instence.Get(); }

    // Loads the play scene as the level grid does and presses the start button.
    void PlayLevel(int level, bool start = true) {
        PrefsManager::setCurrentLevel(engine(), level);
        LevelsController::levelRequested = true;
        LoadPlayScene();
        if (start) Press("HUD/PopupGameStart/Panel/StartButton");
        engine().RunFrames(1);
    }
    void LoadPlayScene() {
        for (const auto& p : engine().scenes().LoadNow("Gameplay")) ADD_FAILURE() << p.Format();
        engine().RunFrames(2);
    }
    // Frames until the scene switch that a button asked for has happened.
    void FinishLoad() {
        for (int i = 0; i < 200; ++i) {
            engine().RunFrames(1);
            if (LevelsController::instence.Get() != controllerBefore_) break;
        }
        engine().RunFrames(2);
    }
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += 0.02) {
            if (done()) return true;
            engine().RunFrames(1);
        }
        return done();
    }

    std::string Wave(int level, int wave) {
        return "Levels/Level" + std::to_string(level + 1) + "/Wave" + std::to_string(wave + 1);
    }
    // Every enemy of the open waves down by the player's hand, by head shots or body shots.
    void ClearWave(int level, int wave, bool headShots) {
        for (const auto& child : Obj(Wave(level, wave))->children()) {
            auto* body = child->GetComponent<CharacterDamage>();
            if (!body || body->friendly || body->dead()) continue;
            if (headShots)
                child->Find("Head")->GetComponent<BodyPart>()->ApplyDamage(100, nullptr, true);
            else
                body->ApplyDamage(100, nullptr, true);
        }
    }
    void ClearLevel(int level, bool headShots) {
        Level* def = Controller().currentLevel.Get();
        for (size_t w = 0; w < def->levelsWave.size(); ++w) ClearWave(level, int(w), headShots);
    }
    void HitFriend(int level, int wave) {
        for (const auto& child : Obj(Wave(level, wave))->children()) {
            auto* body = child->GetComponent<CharacterDamage>();
            if (body && body->friendly && !body->dead()) {
                body->ApplyDamage(10, nullptr, true);
                return;
            }
        }
        ADD_FAILURE() << "no friend in " << Wave(level, wave);
    }
    int LitStars() {
        int lit = 0;
        for (int i = 1; i <= 3; ++i)
            lit += Shown("HUD/LevelResult/Panel/Stars/Star" + std::to_string(i) + "/Lit");
        return lit;
    }

    TempDir dir;
    std::unique_ptr<Game> game;
    LevelsController* controllerBefore_ = nullptr;
};

TEST_F(LevelsModeTest, TheStoryKeepsTheLevelsHiddenAndALevelHidesTheStory) {
    LoadPlayScene();
    EXPECT_FALSE(Controller().playing());
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(Shown("Levels/Level" + std::to_string(i)));
    EXPECT_TRUE(Shown("Neighbour"));
    EXPECT_FALSE(Shown("HUD/LevelStatus"));

    PlayLevel(1, false);
    EXPECT_TRUE(Controller().playing());
    EXPECT_TRUE(Shown("Levels/Level2/Wave1"));
    EXPECT_FALSE(Shown("Levels/Level2/Wave2"));
    EXPECT_FALSE(Shown("Neighbour"));
    EXPECT_FALSE(Shown("HUD/TasksButton"));
    EXPECT_TRUE(Shown("HUD/LevelStatus"));
    EXPECT_EQ(TextOf("HUD/LevelStatus/Strip/Label"),
              "用时 0:00    ★★★    波次 1/2    敌人 4    生命 100");
    EXPECT_TRUE(Shown("HUD/PopupGameStart"));
    EXPECT_EQ(TextOf("HUD/PopupGameStart/Panel/Title"), "关卡 2");
    EXPECT_EQ(TextOf("HUD/PopupGameStart/Panel/Message"),
              Controller().currentLevel->LevelStartMessage);
    // The level's start point stands over the story's random one.
    const Vec3 start = Obj("StartPoints/Start1")->transform()->position();
    EXPECT_LT(glm::distance(Obj("Player")->transform()->position(), start), 0.05f);

    // The strip follows the waves: the first one down, the second is the one being fought.
    Press("HUD/PopupGameStart/Panel/StartButton");
    ClearWave(1, 0, false);
    engine().RunFrames(2);
    EXPECT_NE(TextOf("HUD/LevelStatus/Strip/Label").find("波次 2/2    敌人 2"), std::string::npos)
        << TextOf("HUD/LevelStatus/Strip/Label");
}

TEST_F(LevelsModeTest, EnemiesHoldFireUntilTheStartButtonThenShootThePlayer) {
    PlayLevel(0, false);
    auto* health = Obj("Player")->GetComponent<PlayerHealth>();
    engine().RunFor(4);
    EXPECT_EQ(health->hitPoints, health->maxHitPoints) << "nobody shoots before the start";
    EXPECT_EQ(Controller().levelsTime, 90) << "and the clock waits";
    Press("HUD/PopupGameStart/Panel/StartButton");
    EXPECT_TRUE(RunUntil([&] { return health->hitPoints < health->maxHitPoints; }, 5))
        << "the enemies ahead see the player and fire";
    engine().RunFrames(1);
    EXPECT_FLOAT_EQ(Obj("HUD/LevelStatus/HealthBar/Fill")->GetComponent<Image>()->fillAmount,
                    health->hitPoints / health->maxHitPoints)
        << "the health bar shows the hit";
    EXPECT_TRUE(Shown("HUD/LevelStatus/HitIndicator")) << "and the mark where it came from";
    health->invulnerable = true;  // no more hits land
    engine().RunFor(LevelStatus::kHitShownSeconds + 0.1);
    EXPECT_FALSE(Shown("HUD/LevelStatus/HitIndicator")) << "the mark goes once the hits stop";
    EXPECT_FALSE(Shown("HUD/PopupGameOver")) << "a hit in a level is not the story's game over";
    EXPECT_LT(Controller().levelsTime, 90);
}

// A new player reads the start of a level before doing anything: standing still where it starts,
// how long until the first shot lands, and how much health is left after ten seconds of it. The
// first level gives time to read the screen; the later ones do not wait as long.
TEST_F(LevelsModeTest, TheFirstLevelGivesAStandingPlayerTimeToReadTheScreen) {
    constexpr double kReadSeconds = 3;
    std::vector<double> firstHit;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        PlayLevel(level);
        auto* health = Obj("Player")->GetComponent<PlayerHealth>();
        double hitAt = -1;
        for (double t = 0; t < 10; t += 0.02) {
            if (hitAt < 0 && health->hitPoints < health->maxHitPoints) hitAt = t;
            engine().RunFrames(1);
        }
        ASSERT_GE(hitAt, 0) << "the enemies never fired";
        std::cout << "level " << level + 1 << ": first hit " << hitAt << " s after Start, health "
                  << health->hitPoints << " after 10 s\n";
        firstHit.push_back(hitAt);
    }
    EXPECT_GE(firstHit[0], kReadSeconds) << "the first shot lands before the screen is read";
    for (size_t i = 1; i < firstHit.size(); ++i)
        EXPECT_LT(firstHit[i], firstHit[0]) << "level " << i + 1 << " waits as long as the first";
}

TEST_F(LevelsModeTest, ThePlayersGunDropsAnEnemyWithAHeadShot) {
    // The gun chosen in the shop is the one in hand.
    PrefsManager::setGunStatus(engine(), 3, PrefsManager::unLocked);
    PrefsManager::setSelectedGun(engine(), 3);
    PlayLevel(0);
    EXPECT_EQ(Obj("Player")->GetComponent<WeaponInventory>()->currentWeapon()->name(),
              "FoamBlaster");
    GameObject* enemy = Obj("Levels/Level1/Wave1/Enemy1");
    // Face the enemy's head level from the eye: the view looks straight ahead.
    const Vec3 from = Obj("Player")->transform()->position();
    const Vec3 to = enemy->transform()->position();
    const float yaw = glm::degrees(std::atan2(to.x - from.x, to.z - from.z));
    Obj("Player")->transform()->SetRotation(FromEuler(Vec3(0, yaw, 0)));
    engine().RunFrames(2);
    auto* weapons = Obj("Player")->GetComponent<WeaponInventory>();
    ASSERT_TRUE(weapons->Attack());
    EXPECT_TRUE(enemy->GetComponent<CharacterDamage>()->dead());
    EXPECT_EQ(Controller().levelsHeadshot, 1);
    EXPECT_EQ(Controller().wavesEnemy, 1);
}

// How each way a level ends shows in the result popup.
TEST_F(LevelsModeTest, TheResultPopupTellsHowTheLevelEnded) {
    struct Case {
        const char* name;
        int level;
        std::function<void(LevelsModeTest&)> play;
        bool complete;
        const char* reason;
        int stars;
    };
    const Case cases[] = {
        {"cleared at once", 0, [](LevelsModeTest& t) { t.ClearLevel(0, false); }, true,
         "敌人全部倒下", 3},
        {"a friend hit first", 1,
         [](LevelsModeTest& t) {
             t.HitFriend(1, 0);
             t.ClearLevel(1, false);
         },
         true, "敌人全部倒下", 2},
        {"armoured foes taken by head shots", 5, [](LevelsModeTest& t) { t.ClearLevel(5, true); },
         true, "敌人全部倒下", 3},
        {"the clock ran out", 0, [](LevelsModeTest& t) { t.engine().RunFor(92); }, false,
         "时间到了", 0},
        {"shot down", 0,
         [](LevelsModeTest& t) {
             t.Obj("Player")->GetComponent<PlayerHealth>()->ApplyDamage(1000, nullptr, false);
         },
         false, "你被打倒了", 0},
        {"every friend hit", 3,
         [](LevelsModeTest& t) {
             for (int w = 0; w < 3; ++w) {
                 t.HitFriend(3, w);
                 t.ClearWave(3, w, false);
             }
         },
         false, "误伤了太多朋友", 0},
        {"the head shots missing", 2, [](LevelsModeTest& t) { t.ClearLevel(2, false); }, false,
         "爆头次数不够", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's popup froze the world; the next try starts from the scene's own start.
        Time::SetTimeScale(engine(), 1);
        PlayLevel(c.level);
        const int cashBefore = PrefsManager::getTotalCash(engine());
        // Keep the enemies from ending a case before the case does.
        if (std::string(c.name) != "shot down")
            Obj("Player")->GetComponent<PlayerHealth>()->invulnerable = true;
        c.play(*this);
        ASSERT_TRUE(RunUntil([&] { return Shown("HUD/LevelResult"); }, 3));
        EXPECT_EQ(TextOf("HUD/LevelResult/Panel/Title"), c.complete ? "关卡完成" : "关卡失败");
        EXPECT_EQ(TextOf("HUD/LevelResult/Panel/Reason"), c.reason);
        EXPECT_EQ(LitStars(), c.stars);
        EXPECT_EQ(Shown("HUD/LevelResult/Panel/NextButton"), c.complete && c.level < 5)
            << "the last level has no next one";
        EXPECT_TRUE(Shown("HUD/LevelResult/Panel/RetryButton"));
        EXPECT_TRUE(Shown("HUD/LevelResult/Panel/MenuButton"));
        EXPECT_EQ(engine().clock().timeScale, 0) << "the world waits behind the result";
        EXPECT_EQ(PrefsManager::getTotalCash(engine()) - cashBefore,
                  c.complete ? Controller().levelsReward : 0);
        if (c.complete) {
            EXPECT_EQ(PrefsManager::getLevelCompleteStatus(engine(), c.level), "Completed");
        }
    }
}

TEST_F(LevelsModeTest, TheTimeShownIsTheTimeTheLevelTook) {
    PlayLevel(0);
    Obj("Player")->GetComponent<PlayerHealth>()->invulnerable = true;
    engine().RunFor(34.5);  // 35 ticks: the third star went when 60 s were left
    ClearLevel(0, false);
    ASSERT_TRUE(RunUntil([&] { return Shown("HUD/LevelResult"); }, 3));
    EXPECT_EQ(TextOf("HUD/LevelResult/Panel/Time"), "用时  0:35");
    EXPECT_EQ(TextOf("HUD/LevelResult/Panel/Reward"), "奖励  +100");
    EXPECT_EQ(LitStars(), 2);
    EXPECT_EQ(PrefsManager::getLevelBestTime(engine(), 0), 35);
    EXPECT_EQ(PrefsManager::getLevelsStars(engine(), 0), 2);
}

TEST_F(LevelsModeTest, TheRewardIsPaidOnceForACompletion) {
    PlayLevel(0);
    Obj("Player")->GetComponent<PlayerHealth>()->invulnerable = true;
    ClearLevel(0, false);
    EXPECT_EQ(PrefsManager::getTotalCash(engine()), 1100) << "paid at the completion";
    engine().Frame();
    EXPECT_FALSE(PrefsStore::Of(engine())->dirty()) << "and saved at the end of its frame";
    // A stray second completion event.
    Controller().wavesEnemy = 0;
    Controller().checkIsLevelComplete();
    Controller().HeadShotCounted();
    ASSERT_TRUE(RunUntil([&] { return Shown("HUD/LevelResult"); }, 3));
    EXPECT_EQ(PrefsManager::getTotalCash(engine()), 1100);
    // The play scene loaded again finds nothing more to pay.
    Time::SetTimeScale(engine(), 1);
    LoadPlayScene();
    engine().RunFor(2);
    EXPECT_EQ(PrefsManager::getTotalCash(engine()), 1100);
}

TEST_F(LevelsModeTest, RetryNextAndMenuLeadWhereTheySay) {
    struct Case {
        const char* button;
        const char* scene;
        int level;  // played after the press; -1: none
    };
    const Case cases[] = {
        {"RetryButton", "Gameplay", 0},
        {"NextButton", "Gameplay", 1},
        {"MenuButton", "Main", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Time::SetTimeScale(engine(), 1);
        PlayLevel(0);
        Obj("Player")->GetComponent<PlayerHealth>()->invulnerable = true;
        ClearLevel(0, false);
        ASSERT_TRUE(RunUntil([&] { return Shown("HUD/LevelResult"); }, 3));
        controllerBefore_ = LevelsController::instence.Get();
        Press(std::string("HUD/LevelResult/Panel/") + c.button);
        EXPECT_EQ(engine().clock().timeScale, 1);
        FinishLoad();
        EXPECT_EQ(engine().scenes().activeSceneName(), c.scene);
        if (c.level < 0) continue;
        EXPECT_TRUE(Controller().playing());
        EXPECT_EQ(Controller().levelIndex(), c.level);
        EXPECT_FALSE(Controller().started()) << "the new try waits for its start button";
        EXPECT_FALSE(Shown("HUD/LevelResult"));
    }
    // From the menu, the play button's road leads into the story again.
    LoadPlayScene();
    EXPECT_FALSE(Controller().playing());
}

TEST_F(LevelsModeTest, EveryLevelIsARealVariant) {
    int timeTrials = 0, freeTimes = 0, withFriends = 0, withHeadShots = 0;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        PlayLevel(i, false);
        Level* level = Controller().currentLevel.Get();
        ASSERT_TRUE(level);
        (level->mode() == LevelMode::TimeTrial ? timeTrials : freeTimes) += 1;
        withFriends += Controller().levelsFriendly > 0;
        withHeadShots += level->headShotCount > 0;
        for (const Level::Wave& wave : level->levelsWave) {
            int enemies = 0, friends = 0;
            for (const auto& child : wave.waveParent->children()) {
                auto* body = child->GetComponent<CharacterDamage>();
                if (!body) continue;
                (body->friendly ? friends : enemies) += 1;
                if (!body->friendly) {
                    EXPECT_TRUE(child->GetComponent<EnemyGunner>());
                }
            }
            EXPECT_EQ(enemies, wave.levelsEnemy) << wave.waveParent->Path();
            EXPECT_EQ(friends, wave.levelsFriendly) << wave.waveParent->Path();
        }
    }
    EXPECT_GE(timeTrials, 2);
    EXPECT_GE(freeTimes, 2);
    EXPECT_GE(withFriends, 3);
    EXPECT_GE(withHeadShots, 2);
}

}  // namespace
}  // namespace sh::test
