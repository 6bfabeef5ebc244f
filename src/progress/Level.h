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
    sh::Ref<sh::Transform> playerStartPosition;

    // Each variant answers these from its own fields.
    virtual LevelMode mode();
    virtual void set_mode(LevelMode value);
    virtual int32_t levelTime();
    virtual void set_levelTime(int32_t value);
    virtual int32_t time3Star();
    virtual void set_time3Star(int32_t value);
    virtual int32_t time2Star();
    virtual void set_time2Star(int32_t value);

    // Only the variants are placed in scenes.
    ~Level() override = 0;

protected:
    LevelMode mode_ = LevelMode::TimeTrial;
    int32_t levelTime_ = 0;
    int32_t time3Star_ = 0;
    int32_t time2Star_ = 0;
};

// Against the clock: the timer counts down from levelsTime; the level fails when it runs out.
class LevelTimeTrial : public Level {
    SH_COMPONENT(LevelTimeTrial, Level)

    int32_t levelsTime = 0;
    int32_t timeFor3Star = 0;
    int32_t timeFor2Star = 0;

    LevelMode mode() override;
    void set_mode(LevelMode value) override;
    int32_t levelTime() override;
    void set_levelTime(int32_t value) override;
    int32_t time3Star() override;
    void set_time3Star(int32_t value) override;
    int32_t time2Star() override;
    void set_time2Star(int32_t value) override;
};

// No limit: the timer counts up from 0 and only costs stars.
class LevelFreeTime : public Level {
    SH_COMPONENT(LevelFreeTime, Level)

    int32_t timeFor3Star = 0;
    int32_t timeFor2Star = 0;

    LevelMode mode() override;
    void set_mode(LevelMode value) override;
    int32_t levelTime() override;
    void set_levelTime(int32_t value) override;
    int32_t time3Star() override;
    void set_time3Star(int32_t value) override;
    int32_t time2Star() override;
    void set_time2Star(int32_t value) override;
};
