/*
 * Turns events of the first-person kit into changes on the current level or the story's task
 * registry. InstallGameHooks stores plain functions that keep no state and look the controllers up
 * on each call, so they may be installed before a level exists. Without a level, deaths, kills and
 * head hits are ignored.
 */
#include "gameplay/GameHooks.h"

#include "gameplay/TaskManager.h"
#include "platform/kit/Kit.h"
#include "progress/LevelsController.h"

namespace {

void PlayerDamaged() {
    // In a level the player fights: hits cost health, and only death ends the level.
    if (LevelsController* level = LevelsController::instence.Get(); level && level->playing())
        return;
    if (TaskManager* registry = TaskManager::instance.Get())
        registry->GameOver();
    else
        sh::log::EngineError("kit hook: the player was damaged but no task registry is loaded");
}

void PlayerDied() {
    LevelsController* level = LevelsController::instence.Get();
    // A level that has already ended is not failed again.
    if (level && !LevelsController::isGameOver && !LevelsController::isLevelComplete)
        level->LevelFaild();
}

void CharacterKilled(sh::CharacterDamage& character) {
    LevelsController* level = LevelsController::instence.Get();
    if (!level) return;
    if (character.friendly) {
        // With levelsFriendly at 3 and levelsStar at 2, the first friendly killed leaves 2 and 1,
        // the second 1 and 0, which fails the level.
        if (level->levelsFriendly >= 1) {
            level->levelsFriendly -= 1;
            level->levelsStar -= 1;
            if (level->levelsStar <= 0) level->FailLevel(LevelEnd::FriendliesHit);
        }
        return;
    }
    // Lowered first, so the completion check counts this kill.
    level->wavesEnemy -= 1;
    level->checkIsLevelComplete();
}

void HeadHit() {
    if (LevelsController* level = LevelsController::instence.Get()) {
        level->levelsHeadshot += 1;
        level->HeadShotCounted();
    }
}

}  // namespace

void InstallGameHooks(sh::Engine& engine) {
    sh::KitHooks& hooks = sh::KitHooks::Of(engine);
    hooks.playerDamaged = PlayerDamaged;
    hooks.playerDied = PlayerDied;
    hooks.characterKilled = CharacterKilled;
    hooks.headHit = HeadHit;
}
