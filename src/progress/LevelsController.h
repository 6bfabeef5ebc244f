// The play scene's level controller: activates the level chosen on the selection screen, arms
// the player, opens the waves one after another, runs the star timer of the level's mode and
// decides when the level is complete or failed. The kit's hooks change its counters.
//
// The play scene serves the story too: a level is played only when the scene was loaded for one
// (from the level grid or the result popup); otherwise every level stays hidden and the
// controller keeps out of the story's way.
#pragma once

#include "gameplay/UIController.h"
#include "platform/core/Core.h"
#include "platform/kit/Kit.h"
#include "progress/Level.h"

#include <vector>

class LevelResult;

// Why a level ended, as the result popup tells it.
enum class LevelEnd { None, Complete, Died, TimeUp, FriendliesHit, HeadShotsMissing };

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

    // What only the story uses (the neighbour, the task list button ...): hidden while a level
    // is played, and the task objects with them.
    std::vector<sh::Ref<sh::GameObject>> storyOnly;
    // Shown while a level is played: the clock, stars and enemies left.
    sh::Ref<sh::GameObject> levelStatus;
    sh::Ref<LevelResult> resultPopup;
    // The start popup's labels, rewritten for the level.
    sh::Ref<sh::Text> startTitle;
    sh::Ref<sh::Text> startMessage;

    static sh::Ref<LevelsController> instence;
    static bool isGameOver;
    static bool isLevelComplete;
    // Set by whatever loads the play scene to play a level; the next controller takes it.
    static bool levelRequested;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // One second of the time-trial timer (counting down); schedules the next.
    void levelsCountDownTime();
    // One second of the free-time timer (counting up); schedules the next.
    void CountLevelsTime();
    // After an enemy kill: opens the next wave, or completes the level after the last one.
    void checkIsLevelComplete();
    void LevelFaild();

    // The start popup's button: the enemies open fire and the level's own timer starts.
    void OnClickStartLevel();
    // The level's opening is over: its enemies may shoot.
    void OpenFire();
    // Ends the level as failed for this reason, unless it has already ended.
    void FailLevel(LevelEnd reason);
    // After the kit counted a head hit: the shot that was still missing completes the level.
    void HeadShotCounted();

    // A level is being played in this scene (not the story).
    bool playing() const { return playing_; }
    bool started() const { return started_; }
    LevelEnd ending() const { return ending_; }
    // The level's number (its index in `levels`), or -1.
    int levelIndex() const { return levelIndex_; }
    // Seconds spent in the level so far, whichever way its timer counts.
    int secondsPlayed();
    // Enemies still standing in the waves opened so far and the ones to come.
    int enemiesLeft();

private:
    void StepStars();
    void LevelComplete();
    void setLevelComplete();
    void setLevelFaild();
    void headShotsMissing();
    void SetUpLevel(Level& level);
    void HideStory();
    void ShowResult();

    bool playing_ = false;
    bool started_ = false;
    bool placed_ = false;
    bool rewardPaid_ = false;
    int levelIndex_ = -1;
    LevelEnd ending_ = LevelEnd::None;
};
