/*
 * Runs one play of a level. Awake activates the level stored as current and copies its first enemy
 * count, times and reward into the counters that the other methods work on. Two ticks, one for
 * each mode, move levelsTime, take stars at the thresholds and reschedule themselves until the
 * static flags isGameOver or isLevelComplete stop them. Kills lead to checkIsLevelComplete, which
 * opens the waves in order and, after the last, lets LevelComplete save the result through
 * LevelProgress.
 */
#include "progress/LevelsController.h"

#include "platform/store/PrefsStore.h"
#include "progress/LevelProgress.h"
#include "progress/PrefsManager.h"

#include <string>

SH_REFLECT(LevelsController, "LevelsController") {
    r.Field("isClearPrefsStore", &LevelsController::isClearPrefsStore);
    r.Field("levels", &LevelsController::levels);
    r.Field("_UIController", &LevelsController::_UIController);
    r.Field("player", &LevelsController::player);
    r.Field("levelsWave", &LevelsController::levelsWave);
    r.Field("wavesEnemy", &LevelsController::wavesEnemy);
    r.Field("levelsFriendly", &LevelsController::levelsFriendly);
    r.Field("levelsTime", &LevelsController::levelsTime);
    r.Field("levelsMin3StarTime", &LevelsController::levelsMin3StarTime);
    r.Field("levelsMin2StarTime", &LevelsController::levelsMin2StarTime);
    r.Field("levelsStar", &LevelsController::levelsStar);
    r.Field("levelsBullet", &LevelsController::levelsBullet);
    r.Field("levelsHeadshot", &LevelsController::levelsHeadshot);
    r.Field("levelsReward", &LevelsController::levelsReward);
    r.Field("currentLevel", &LevelsController::currentLevel);
    r.Field("ourPlayer", &LevelsController::ourPlayer);
    // The two ticks and the two set methods are also started by name through Invoke, so renaming
    // one means changing those strings too.
    r.Method("levelsCountDownTime", &LevelsController::levelsCountDownTime);
    r.Method("CountLevelsTime", &LevelsController::CountLevelsTime);
    r.Method("checkIsLevelComplete", &LevelsController::checkIsLevelComplete);
    r.Method("LevelFaild", &LevelsController::LevelFaild);
    r.Method("setLevelComplete", &LevelsController::setLevelComplete);
    r.Method("setLevelFaild", &LevelsController::setLevelFaild);
}

sh::Ref<LevelsController> LevelsController::instence;
bool LevelsController::isGameOver = false;
bool LevelsController::isLevelComplete = false;

namespace {

// Gives the level object at an index, or null after logging why. The index comes from the store,
// so it may not fit this scene's list.
sh::GameObject* LevelObject(const LevelsController& c, int index) {
    if (index < 0 || size_t(index) >= c.levels.size()) {
        sh::log::EngineError(c.Path() + ": stored level " + std::to_string(index) +
                             " is not one of its " + std::to_string(c.levels.size()) + " levels");
        return nullptr;
    }
    sh::GameObject* level = c.levels[size_t(index)].Get();
    if (!level)
        sh::log::EngineError(c.Path() + ": levels[" + std::to_string(index) + "] is not set");
    return level;
}

}  // namespace

void LevelsController::Awake() {
    instence = this;

    if (isClearPrefsStore) {
        // Not saved here: the store writes itself out when the game pauses or quits.
        if (sh::PrefsStore* store = sh::PrefsStore::Current()) {
            // Done before the reads below, which then get the defaults: gun 1 and level 0.
            store->DeleteAll();
        } else {
            sh::log::EngineError(Path() +
                                 ": isClearPrefsStore is set but no progress store is installed");
        }
    }

    if (sh::WeaponInventory* inventory = player.Get())
        inventory->firstWeapon = PrefsManager::getSelectedGun();
    else
        sh::log::EngineError(Path() + ": no player weapon inventory to arm");

    // Every level goes off before the chosen one goes on, so exactly that one is active whatever
    // the scene had switched on.
    for (const auto& level : levels)
        if (level) level->SetActive(false);
    if (sh::GameObject* chosen = LevelObject(*this, PrefsManager::getCurrentLevel()))
        chosen->SetActive(true);

    sh::GameObject* chosen = LevelObject(*this, PrefsManager::getCurrentLevel());
    // Level is abstract, so the component found is one of its variants, and its overrides supply
    // the time and thresholds read below.
    currentLevel = chosen ? chosen->GetComponent<Level>() : nullptr;
    Level* level = currentLevel.Get();
    if (!level) {
        if (chosen) sh::log::EngineError(Path() + ": " + chosen->Path() + " carries no Level");
        return;
    }
    // The first wave is read by index below, so an empty list ends the setup here.
    if (level->levelsWave.empty()) {
        sh::log::EngineError(level->Path() + ": a level needs at least one wave");
        return;
    }

    levelsWave = 0;
    levelsStar = 3;
    // Enemies are counted for the open wave only, while friendly characters are summed over all
    // waves.
    wavesEnemy = level->levelsWave[0].levelsEnemy;
    for (const Level::Wave& wave : level->levelsWave) levelsFriendly += wave.levelsFriendly;
    levelsTime = level->levelTime();
    levelsMin3StarTime = level->time3Star();
    levelsMin2StarTime = level->time2Star();
    levelsReward = level->cashFor1Star;

    sh::GameObject* body = ourPlayer.Get();
    sh::Transform* start = level->playerStartPosition.Get();
    if (body && start) {
        body->transform()->SetPosition(start->position());
        body->transform()->SetRotation(start->rotation());
    } else {
        sh::log::EngineError(
            Path() + (body ? ": the level has no playerStartPosition" : ": no ourPlayer to place"));
    }

    // All waves are closed before the first opens; one left active in the scene would otherwise
    // bring its enemies in early.
    for (const Level::Wave& wave : level->levelsWave)
        if (wave.waveParent) wave.waveParent->SetActive(false);
    if (sh::GameObject* first = level->levelsWave[0].waveParent.Get()) first->SetActive(true);
}

// The flags are static and outlive a controller. Left set by the previous level, they would stop
// the new level's timer on its first tick.
void LevelsController::OnEnable() {
    isGameOver = false;
    isLevelComplete = false;
}

// Passing the first threshold takes one star, passing the second leaves one. Counting down with
// thresholds 30 and 10, the player has 3 stars until the tick at 30, 2 until the tick at 10, then
// 1. If both thresholds are equal, only the first branch runs.
void LevelsController::StepStars() {
    // Equality on the value before the step: each threshold is met on exactly one tick.
    if (levelsTime == levelsMin3StarTime)
        levelsStar -= 1;
    else if (levelsTime == levelsMin2StarTime)
        levelsStar = 1;
}

// Each early return leaves out the Invoke at the end, which is what stops the timer. From
// levelsTime 1, this tick lowers it to 0 and schedules one more, and that one finds 0 and sets
// isGameOver.
void LevelsController::levelsCountDownTime() {
    if (levelsStar <= 0) {
        isGameOver = true;
        return;
    }
    if (levelsTime <= 0) {
        if (!isLevelComplete && !isGameOver) isGameOver = true;
        return;
    }
    if (isLevelComplete || isGameOver) return;
    // Called before the time moves, so the starting value itself is compared with the thresholds.
    StepStars();
    levelsTime -= 1;
    Invoke("levelsCountDownTime", 1.f);
}

// Has no limit of its own: it ends only once one of the flags has been set elsewhere.
void LevelsController::CountLevelsTime() {
    if (isLevelComplete || isGameOver) return;
    StepStars();
    levelsTime += 1;
    Invoke("CountLevelsTime", 1.f);
}

void LevelsController::checkIsLevelComplete() {
    // Enemies of the open wave remain, so the wave number must not move yet.
    if (wavesEnemy > 0) return;
    Level* level = currentLevel.Get();
    if (!level) return;
    levelsWave += 1;
    const int32_t waves = int32_t(level->levelsWave.size());
    // With 3 waves, clearing the first raises levelsWave to 1 and opens levelsWave[1]. Clearing
    // the third raises it to 3, which equals the count, and completion is decided below.
    if (levelsWave != waves) {
        if (levelsWave < 0 || levelsWave > waves) {
            // Only reachable by further kills after the last wave: there is nothing left to open.
            return;
        }
        const Level::Wave& wave = level->levelsWave[size_t(levelsWave)];
        if (wave.waveParent) wave.waveParent->SetActive(true);
        // Refills the counter, which has to come down to 0 again before the next wave opens.
        wavesEnemy = wave.levelsEnemy;
        return;
    }
    // Extra head shots do no harm: 5 asked and 6 made gives -1, which passes like 0.
    if (level->headShotCount - levelsHeadshot <= 0) LevelComplete();
}

void LevelsController::LevelFaild() {
    // Set at once so that the timer stops at its next tick, not after the half-second delay.
    isGameOver = true;
    Invoke("setLevelFaild", 0.5f);
}

void LevelsController::LevelComplete() {
    isLevelComplete = true;
    // Saved now, not in the delayed call, so leaving the scene within the 1.5 seconds loses
    // nothing. It uses levelsTime and levelsStar as they stand at this moment.
    LevelProgress::RecordCompleted(*this);
    Invoke("setLevelComplete", 1.5f);
}

void LevelsController::setLevelComplete() {}

void LevelsController::setLevelFaild() {}
