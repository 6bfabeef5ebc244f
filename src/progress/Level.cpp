/*
 * Registers the level data with the reflection system and lets each variant turn its own fields
 * into one Times value. The accessors in Level go through Timing(), so other code reads mode and
 * times without knowing the variant.
 */
#include "progress/Level.h"

SH_ENUM(LevelMode, {{"TimeTrial", 0}, {"FreeTime", 1}});

SH_REFLECT_RECORD(Level::Wave) {
    r.Field("waveParent", &Level::Wave::waveParent);
    r.Field("levelsEnemy", &Level::Wave::levelsEnemy);
    r.Field("levelsFriendly", &Level::Wave::levelsFriendly);
}

SH_REFLECT(Level, "Level") {
    r.Field("LevelStartMessage", &Level::LevelStartMessage);
    r.Field("levelsWave", &Level::levelsWave);
    r.Field("headShotCount", &Level::headShotCount);
    r.Field("rewardFor1HeadShot", &Level::rewardFor1HeadShot);
    r.Field("rewardFor1SavedFriendly", &Level::rewardFor1SavedFriendly);
    r.Field("cashFor1Star", &Level::cashFor1Star);
    r.Field("openingSeconds", &Level::openingSeconds);
    r.Field("playerStartPosition", &Level::playerStartPosition);
}

SH_REFLECT(LevelTimeTrial, "LevelTimeTrial") {
    r.Field("levelsTime", &LevelTimeTrial::levelsTime);
    r.Field("timeFor3Star", &LevelTimeTrial::timeFor3Star);
    r.Field("timeFor2Star", &LevelTimeTrial::timeFor2Star);
}

SH_REFLECT(LevelFreeTime, "LevelFreeTime") {
    r.Field("timeFor3Star", &LevelFreeTime::timeFor3Star);
    r.Field("timeFor2Star", &LevelFreeTime::timeFor2Star);
}

Level::Times LevelTimeTrial::Timing() const {
    return {LevelMode::TimeTrial, levelsTime, timeFor3Star, timeFor2Star};
}

Level::Times LevelFreeTime::Timing() const {
    // A level time of 0 is the clock's starting value: LevelsController copies levelTime() into
    // its timer, which counts up in this mode and down from levelsTime in the other.
    return {LevelMode::FreeTime, 0, timeFor3Star, timeFor2Star};
}
