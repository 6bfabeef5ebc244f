// One level's definition, on the level's root object: its waves of enemies, the head shots it
// asks for, where the player starts, and (through the variant) its mode and star times.
#pragma once

#include "platform/core/Core.h"

#include <string>
#include <vector>

enum class LevelMode { TimeTrial = 0, FreeTime = 1 };

class Level : public sh::Component {
    SH_COMPONENT(Level, sh::Component)

    // A group of enemies that opens when the one before it is cleared.
    struct Wave {
        SH_RECORD(Wave)
        sh::Ref<sh::GameObject> waveParent;  // inactive until the wave opens
        int32_t levelsEnemy = 0;             // kills that clear the wave
        int32_t levelsFriendly = 0;          // friendly characters placed in it
    };

    std::string LevelStartMessage;
    std::vector<Wave> levelsWave;
    int32_t headShotCount = 0;
    int32_t rewardFor1HeadShot = 100;
    int32_t rewardFor1SavedFriendly = 50;
    int32_t cashFor1Star = 0;
    // How long the enemies hold fire after the start button: time for a new player to read the
    // screen (the clock, the waves, the health bar) before the first shot comes.
    float openingSeconds = 0;
    sh::Ref<sh::Transform> playerStartPosition;

    // Each variant answers these from its own fields, which stay the source: assigning them
    // changes nothing.
    LevelMode mode() const { return Timing().mode; }
    void set_mode(LevelMode) {}
    int32_t levelTime() const { return Timing().levelTime; }
    void set_levelTime(int32_t) {}
    int32_t time3Star() const { return Timing().time3Star; }
    void set_time3Star(int32_t) {}
    int32_t time2Star() const { return Timing().time2Star; }
    void set_time2Star(int32_t) {}

protected:
    struct Times {
        LevelMode mode;
        int32_t levelTime;
        int32_t time3Star;
        int32_t time2Star;
    };
    // Only the variants are placed in scenes.
    virtual Times Timing() const = 0;
};

// Against the clock: the timer counts down from levelsTime; the level fails when it runs out.
class LevelTimeTrial : public Level {
    SH_COMPONENT(LevelTimeTrial, Level)

    int32_t levelsTime = 0;
    int32_t timeFor3Star = 0;
    int32_t timeFor2Star = 0;

protected:
    Times Timing() const override;
};

// No limit: the timer counts up from 0 and only costs stars.
class LevelFreeTime : public Level {
    SH_COMPONENT(LevelFreeTime, Level)

    int32_t timeFor3Star = 0;
    int32_t timeFor2Star = 0;

protected:
    Times Timing() const override;
};
