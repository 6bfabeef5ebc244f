/*
 * Writes a finished level's result to the preference store. The controller overload works out the
 * level's index and the seconds played, then passes them to the other overload, which limits the
 * values, merges them with earlier results and opens the next level.
 */
#include "progress/LevelProgress.h"

#include "progress/LevelsController.h"
#include "progress/PrefsManager.h"

#include <algorithm>
#include <string>

namespace LevelProgress {

namespace {
constexpr int kMaxStars = 3;
}

void RecordCompleted(sh::Engine& engine, int level, int starsLeft, int seconds, int levelCount) {
    if (level < 0) return;
    const int stars = std::clamp(starsLeft, 0, kMaxStars);
    const int time = std::max(seconds, 0);
    // Read before the status is overwritten below. Stars and time are merged separately: 3 stars
    // in 40 s followed by 2 stars in 35 s leaves 3 stars and 35 s. On a first completion the
    // stored values are not consulted, so a default time cannot win the minimum.
    const bool before =
        PrefsManager::getLevelCompleteStatus(engine, level) == PrefsManager::completed;
    // A slower or worse replay must not take back what the player already earned.
    PrefsManager::setLevelsStars(
        engine, level,
        before ? std::max(PrefsManager::getLevelsStars(engine, level), stars) : stars);
    PrefsManager::setLevelBestTime(
        engine, level,
        before ? std::min(PrefsManager::getLevelBestTime(engine, level), time) : time);
    PrefsManager::setLevelCompleteStatus(engine, level, PrefsManager::completed);
    // Finishing the last level opens nothing: with 10 levels, index 9 gives 10 < 10.
    if (level + 1 < levelCount)
        PrefsManager::setCurrentLevelStatus(engine, level + 1, PrefsManager::unLocked);
}

// The index comes from finding the level's object in the controller's list, as the store is keyed
// by position there. In a time trial of 90 s with 30 s left, the recorded time is 60.
void RecordCompleted(LevelsController& controller) {
    Level* level = controller.currentLevel.Get();
    if (!level) return;
    int index = -1;
    for (size_t i = 0; i < controller.levels.size(); ++i)
        if (controller.levels[i].Get() == level->gameObject()) index = int(i);
    if (index < 0) {
        sh::log::EngineError(controller.Path() + ": the level being played, " + level->Path() +
                             ", is not in its list; its completion is not recorded");
        return;
    }
    // The time-trial timer counts what is left, the free-time timer what has passed.
    const int seconds = level->mode() == LevelMode::TimeTrial
                            ? level->levelTime() - controller.levelsTime
                            : controller.levelsTime;
    RecordCompleted(controller.engine(), index, controller.levelsStar, seconds,
                    int(controller.levels.size()));
}

}  // namespace LevelProgress
