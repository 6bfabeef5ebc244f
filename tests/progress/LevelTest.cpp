// The level variants answer their mode and star times from their own fields, whatever is
// assigned to them; the base is only a template for them.
#include "progress/Level.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Answers {
    LevelMode mode;
    int32_t time, three, two;
};

Answers Read(Level& level) {
    return {level.mode(), level.levelTime(), level.time3Star(), level.time2Star()};
}

// Both modes are assigned, so each variant is given at least one that is not its own. The numbers
// differ from every expected answer, so a setter that took effect would show.
void AssignAll(Level& level) {
    level.set_mode(LevelMode::FreeTime);
    level.set_mode(LevelMode::TimeTrial);
    level.set_levelTime(999);
    level.set_time3Star(998);
    level.set_time2Star(997);
}

TEST(Level, VariantsIgnoreAssignmentsAndAnswerFromTheirFields) {
    // Declared before the levels, so it is destroyed after them.
    sh::Engine engine;
    engine.logger().SetEcho(false);

    LevelTimeTrial trial;
    trial.levelsTime = 60;
    trial.timeFor3Star = 40;
    trial.timeFor2Star = 20;
    LevelFreeTime free;
    free.timeFor3Star = 30;
    free.timeFor2Star = 60;

    struct Case {
        const char* name;
        Level* level;
        Answers expected;
    };
    // The free-time variant has no time limit to give and answers 0. Its star times rise (30, then
    // 60) because its clock counts up, while those of the trial fall (40, then 20).
    const Case cases[] = {
        {"time trial", &trial, {LevelMode::TimeTrial, 60, 40, 20}},
        {"free time", &free, {LevelMode::FreeTime, 0, 30, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssignAll(*c.level);
        const Answers a = Read(*c.level);
        EXPECT_EQ(a.mode, c.expected.mode);
        EXPECT_EQ(a.time, c.expected.time);
        EXPECT_EQ(a.three, c.expected.three);
        EXPECT_EQ(a.two, c.expected.two);
        EXPECT_EQ(c.level->rewardFor1HeadShot, 100);
        EXPECT_EQ(c.level->rewardFor1SavedFriendly, 50);
    }

    // The editor fields stay the source: a later change shows at the next read.
    trial.levelsTime = 90;
    // The getter must read the field on each call; a value cached by the earlier Read would still
    // be 60.
    EXPECT_EQ(trial.levelTime(), 90);
}

TEST(Level, RegisteredForScenesUnderTheirNames) {
    const sh::TypeInfo* base = sh::TypeRegistry::Find("Level");
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->isAbstract) << "only the variants can be placed";
    for (const char* name : {"LevelTimeTrial", "LevelFreeTime"}) {
        SCOPED_TRACE(name);
        const sh::TypeInfo* t = sh::TypeRegistry::Find(name);
        ASSERT_NE(t, nullptr);
        // Scenes name types by string, so both variants must be registered, derive from Level, and
        // offer the wave and star fields that scene files fill in.
        EXPECT_TRUE(t->IsA(*base));
        EXPECT_NE(t->FindField("levelsWave"), nullptr);
        EXPECT_NE(t->FindField("timeFor3Star"), nullptr);
    }
    const auto* names = sh::EnumRegistry::Find(std::type_index(typeid(LevelMode)));
    ASSERT_NE(names, nullptr);
    // The numbers are pinned along with the names, so reordering LevelMode fails here.
    EXPECT_EQ(*names, (sh::EnumRegistry::Names{{"TimeTrial", 0}, {"FreeTime", 1}}));
}

}  // namespace
