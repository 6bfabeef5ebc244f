/*
 * Holds a level's settings and registers them by name for the base level and its two variants. The
 * base stores the mode and times it is given, while each variant answers from its own fields or a
 * constant. Every read or write through a variant also refreshes the base's copy.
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
    r.Field("playerStartPosition", &Level::playerStartPosition);
}

SH_REFLECT(LevelTimeTrial, "LevelTimeTrial") {
    r.Field("levelsTime", &LevelTimeTrial::levelsTime);
    r.Field("timeFor3Star", &LevelTimeTrial::timeFor3Star);
    r.Field("timeFor2Star", &LevelTimeTrial::timeFor2Star);
}

// No levelsTime is registered here, because this variant's level time is fixed at 0.
SH_REFLECT(LevelFreeTime, "LevelFreeTime") {
    r.Field("timeFor3Star", &LevelFreeTime::timeFor3Star);
    r.Field("timeFor2Star", &LevelFreeTime::timeFor2Star);
}

Level::~Level() = default;

LevelMode Level::mode() {
    return mode_;
}
void Level::set_mode(LevelMode value) {
    mode_ = value;
}
int32_t Level::levelTime() {
    return levelTime_;
}
void Level::set_levelTime(int32_t value) {
    levelTime_ = value;
}
int32_t Level::time3Star() {
    return time3Star_;
}
void Level::set_time3Star(int32_t value) {
    time3Star_ = value;
}
int32_t Level::time2Star() {
    return time2Star_;
}
void Level::set_time2Star(int32_t value) {
    time2Star_ = value;
}

// The variants keep the base's values in step with their own fields, whatever is assigned.

LevelMode LevelTimeTrial::mode() {
    // The assignment is also the returned value, so one expression refreshes the base's copy and
    // answers the caller.
    return mode_ = LevelMode::TimeTrial;
}
// The argument is unnamed because it is dropped: a variant's mode cannot be changed from outside.
void LevelTimeTrial::set_mode(LevelMode) {
    mode_ = LevelMode::TimeTrial;
}
int32_t LevelTimeTrial::levelTime() {
    // The base's copy follows levelsTime only when an accessor runs. If levelsTime goes from 60 to
    // 90, levelTime_ keeps its old value until the next call here or to set_levelTime, so read
    // through the accessor.
    return levelTime_ = levelsTime;
}
void LevelTimeTrial::set_levelTime(int32_t) {
    // To change the limit, assign levelsTime; passing 90 here while levelsTime is 60 leaves 60.
    levelTime_ = levelsTime;
}
int32_t LevelTimeTrial::time3Star() {
    return time3Star_ = timeFor3Star;
}
void LevelTimeTrial::set_time3Star(int32_t) {
    time3Star_ = timeFor3Star;
}
int32_t LevelTimeTrial::time2Star() {
    return time2Star_ = timeFor2Star;
}
void LevelTimeTrial::set_time2Star(int32_t) {
    time2Star_ = timeFor2Star;
}

LevelMode LevelFreeTime::mode() {
    return mode_ = LevelMode::FreeTime;
}
void LevelFreeTime::set_mode(LevelMode) {
    mode_ = LevelMode::FreeTime;
}
int32_t LevelFreeTime::levelTime() {
    // A constant, not a field, so a time set on the base's copy is overwritten at the next read.
    return levelTime_ = 0;
}
void LevelFreeTime::set_levelTime(int32_t) {
    levelTime_ = 0;
}
int32_t LevelFreeTime::time3Star() {
    return time3Star_ = timeFor3Star;
}
void LevelFreeTime::set_time3Star(int32_t) {
    // As in the timed variant, the star limits come from the registered fields and the argument
    // has no effect.
    time3Star_ = timeFor3Star;
}
int32_t LevelFreeTime::time2Star() {
    return time2Star_ = timeFor2Star;
}
void LevelFreeTime::set_time2Star(int32_t) {
    time2Star_ = timeFor2Star;
}
