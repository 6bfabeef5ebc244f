// The play scene's level controller: activates the level chosen on the selection screen, arms
// the player, opens the waves one after another, runs the star timer of the level's mode and
// decides when the level is complete or failed. The kit's hooks change its counters.
#pragma once

#include "gameplay/UIController.h"
#include "platform/core/Core.h"
#include "platform/kit/Kit.h"
#include "progress/Level.h"

#include <vector>

class LevelsController : public sh::Component {
    SH_COMPONENT(LevelsController, sh::Component)

    bool isClearPrefsStore = false;
    std::vector<sh::Ref<sh::GameObject>> levels;  // by level number
    sh::Ref<UIController> _UIController;
    sh::Ref<sh::WeaponInventory> player;
    int32_t levelsWave = 0;
    int32_t wavesEnemy = 0;
    int32_t levelsFriendly = 0;
    int32_t levelsTime = 0;
    int32_t levelsMin3StarTime = 0;
    int32_t levelsMin2StarTime = 0;
    int32_t levelsStar = 3;
    int32_t levelsBullet = 0;
    int32_t levelsHeadshot = 0;
    int32_t levelsReward = 0;
    sh::Ref<Level> currentLevel;
    sh::Ref<sh::GameObject> ourPlayer;

    static sh::Ref<LevelsController> instence;
    static bool isGameOver;
    static bool isLevelComplete;

    void Awake() override;
    void OnEnable() override;

    // One second of the time-trial timer (counting down); schedules the next.
    void levelsCountDownTime();
    // One second of the free-time timer (counting up); schedules the next.
    void CountLevelsTime();
    // After an enemy kill: opens the next wave, or completes the level after the last one.
    void checkIsLevelComplete();
    void LevelFaild();

private:
    void StepStars();
    void LevelComplete();
    void setLevelComplete();
    void setLevelFaild();
};
