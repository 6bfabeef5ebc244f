// What a finished level leaves for the level grid, over replays and odd counts.
#include "progress/LevelProgress.h"

#include "platform/core/Engine.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/PrefsTestSupport.h"
#include "progress/PrefsManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LevelProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<sh::PrefsStore>(dir.Path());
        sh::PrefsStore::Install(engine, store.get());
    }
    sh::Engine engine;
    sh::test::PrefsDir dir;
    std::unique_ptr<sh::PrefsStore> store;
};

TEST_F(LevelProgressTest, KeepsTheBestOfEveryRun) {
    struct Run {
        int stars, seconds;
        int wantStars, wantTime;
    };
    struct Case {
        const char* name;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        {"a first completion is taken as it is", {{2, 75, 2, 75}}},
        {"a slower, poorer replay takes nothing back", {{3, 60, 3, 60}, {1, 90, 3, 60}}},
        {"a quicker replay with fewer stars keeps each best", {{3, 90, 3, 90}, {1, 40, 3, 40}}},
        // Friendly kills can leave the count at zero or below when the level ends.
        {"no stars left is zero, not a negative count", {{-2, 10, 0, 10}}},
        {"more than three stars are three", {{5, 10, 3, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->DeleteAll();
        for (const Run& r : c.runs) {
            LevelProgress::RecordCompleted(engine, 2, r.stars, r.seconds, 6);
            EXPECT_EQ(PrefsManager::getLevelsStars(engine, 2), r.wantStars);
            EXPECT_EQ(PrefsManager::getLevelBestTime(engine, 2), r.wantTime);
        }
        EXPECT_EQ(PrefsManager::getLevelCompleteStatus(engine, 2), "Completed");
        EXPECT_EQ(PrefsManager::getCurrentLevelStatus(engine, 3), "Unlocked");
    }
}

TEST_F(LevelProgressTest, TheLastLevelOpensNothingBeyondTheList) {
    LevelProgress::RecordCompleted(engine, 5, 3, 30, 6);
    EXPECT_EQ(PrefsManager::getLevelCompleteStatus(engine, 5), "Completed");
    EXPECT_FALSE(store->HasKey("CurrentLevel6Status"));
}

TEST_F(LevelProgressTest, AStoredZeroIsNotABestTimeBeforeTheFirstCompletion) {
    // A time key of 0 with no completion (an older save, a hand edit) must not beat a real run.
    PrefsManager::setLevelBestTime(engine, 1, 0);
    LevelProgress::RecordCompleted(engine, 1, 2, 80, 6);
    EXPECT_EQ(PrefsManager::getLevelBestTime(engine, 1), 80);
}

}  // namespace
