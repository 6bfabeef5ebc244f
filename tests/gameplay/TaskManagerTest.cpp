#include "GameplayFixture.h"

#include <set>

namespace gameplay_test {
namespace {

using TaskRegistry = PlayFixture;

TEST_F(TaskRegistry, TheNextTaskIsTheLowestOpenOneWhateverTheOrderOfCompletion) {
    StartPlay();
    EXPECT_EQ(Registry().FindNextTaskIndex(), 0);
    Registry().TaskComplete(0);
    Registry().TaskComplete(2);
    EXPECT_EQ(Registry().FindNextTaskIndex(), 1);
    EXPECT_EQ(TextOf("HUD/TaskComplete/Next"), "task 1");
    Registry().TaskComplete(1);
    EXPECT_EQ(Registry().FindNextTaskIndex(), 3);
    EXPECT_EQ(TextOf("HUD/TaskComplete/Done"), "task 1");
    EXPECT_EQ(TextOf("HUD/TaskComplete/Next"), "task 3");
    EXPECT_EQ(store->GetInt("Task2"), 1);
    EXPECT_TRUE(Registry().taskInfo[2].isTaskComplete);
    EXPECT_FALSE(Registry().taskInfo[3].isTaskComplete);
    // Only exactly 0 (or nothing) is open: any other stored value is skipped by the search.
    store->SetInt("Task3", 7);
    EXPECT_EQ(Registry().FindNextTaskIndex(), -1);
}

TEST_F(TaskRegistry, ATaskNumberOutsideTheListIsIgnored) {
    StartPlay();
    for (int bad : {-1, 4, 1000}) {
        Registry().TaskComplete(bad);
        EXPECT_FALSE(store->HasKey(TaskManager::TaskKey(bad))) << bad;
    }
    EXPECT_FALSE(Shown("HUD/TaskComplete"));
    EXPECT_FALSE(store->HasKey("Task4"));
}

TEST_F(TaskRegistry, TheLastTaskOpensTheTaskPopupAtOnceAndTheGameCompletePopupASecondLater) {
    // Progress from an earlier run counts: the only open task ends the game.
    MarkDone({0, 1, 3});
    StartPlay();
    const int rateChecksBefore = RateUS_Popup::instance->rateUScount;
    Registry().TaskComplete(2);

    EXPECT_TRUE(Shown("HUD/TaskComplete"));
    EXPECT_EQ(TextOf("HUD/TaskComplete/Done"), "task 2");
    EXPECT_FALSE(Shown("HUD/TaskComplete/Next"));
    EXPECT_EQ(HostCalls("ADShowChaPing"), 1);
    EXPECT_TRUE(Logged("游戏通关插屏广告"));
    EXPECT_TRUE(Logged("All task Completed "));
    EXPECT_FALSE(Shown("HUD/GameComplete"));
    EXPECT_TRUE(store->HasKey("Task2"));

    engine->RunFor(0.9);
    EXPECT_FALSE(Shown("HUD/GameComplete"));
    EXPECT_TRUE(store->HasKey("isFirstTime"));
    engine->RunFor(0.2);
    EXPECT_TRUE(Shown("HUD/GameComplete"));
    EXPECT_TRUE(store->entries().empty()) << "every key goes, the HUD's first-play flag included";
    EXPECT_EQ(RateUS_Popup::instance->rateUScount, rateChecksBefore + 1);
}

TEST_F(TaskRegistry, GameOverShowsTheHintOfTheNextOpenTask) {
    struct Case {
        const char* name;
        std::vector<int> done;
        std::string message;
    };
    const Case cases[] = {
        {"fresh store", {}, "hint 0"},
        {"a gap in the middle", {0, 2}, "hint 1"},
        {"every task done", {0, 1, 2, 3}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->DeleteAll();
        for (int t : c.done) MarkDone({t});
        StartPlay();
        Object("HUD/GameOver/Message")->GetComponent<sh::Text>()->text = "old";
        Registry().GameOver();
        EXPECT_FALSE(Shown("HUD/GameOver"));
        engine->RunFor(1.05);
        EXPECT_TRUE(Shown("HUD/GameOver"));
        EXPECT_EQ(TextOf("HUD/GameOver/Message"), c.message);
    }
}

TEST_F(TaskRegistry, AGameOverMessageDueBeforeGameCompleteSeesEveryTaskDone) {
    // Caught, and the last task completes (a thrown item lands) before the message is due: the
    // message comes inside the second before the store is wiped.
    MarkDone({0, 1, 2});
    StartPlay();
    Registry().GameOver();
    engine->RunFor(0.5);
    Registry().TaskComplete(3);
    engine->RunFor(0.55);
    EXPECT_TRUE(Shown("HUD/GameOver"));
    EXPECT_EQ(TextOf("HUD/GameOver/Message"), "");
    EXPECT_FALSE(Shown("HUD/GameComplete"));
}

TEST_F(TaskRegistry, GameOverStopsThePlayersInputAndShowsTheNeighbourCamera) {
    StartPlay();
    Registry().GameOver();
    EXPECT_FALSE(Object("Player")->GetComponent<sh::PlayerInput>()->enabled());
    EXPECT_TRUE(Shown("NeighbourCamera"));
    EXPECT_TRUE(Logged("游戏失败插屏广告"));
    EXPECT_EQ(HostCalls("ADShowChaPing"), 1);
    // Stored progress is untouched.
    EXPECT_FALSE(store->HasKey("Task0"));
}

TEST_F(TaskRegistry, TwoDamageReportsInARowRunTheWholeSequenceTwice) {
    StartPlay();
    const int rateChecksBefore = RateUS_Popup::instance->rateUScount;
    Registry().GameOver();
    engine->RunFor(0.3);
    Registry().GameOver();
    EXPECT_EQ(HostCalls("ADShowChaPing"), 2);
    engine->RunFor(0.8);
    EXPECT_EQ(RateUS_Popup::instance->rateUScount, rateChecksBefore + 1);
    engine->RunFor(0.3);
    EXPECT_EQ(RateUS_Popup::instance->rateUScount, rateChecksBefore + 2);
}

TEST_F(TaskRegistry, ThePlayerStartsAtARandomStartPointAndIsShown) {
    std::set<int> chosen;
    const sh::Vec3 points[] = {{-20, 0, -20}, {-18, 0, -20}, {-16, 0, -20}};
    for (uint64_t seed = 1; seed <= 40 && chosen.size() < 3; ++seed) {
        StartPlay({}, seed);
        sh::GameObject* player = Object("Player");
        EXPECT_TRUE(player->activeSelf());
        EXPECT_TRUE(Shown("Environment"));
        int found = -1;
        for (int k = 0; k < 3; ++k)
            if (glm::distance(player->transform()->position(), points[k]) < 1e-4f) found = k;
        ASSERT_GE(found, 0) << "seed " << seed;
        const sh::Vec3 facing =
            Object("StartPoints/Start" + std::to_string(found))->transform()->forward();
        EXPECT_LT(glm::distance(player->transform()->forward(), facing), 1e-4f);
        chosen.insert(found);
    }
    EXPECT_EQ(chosen, (std::set<int>{0, 1, 2})) << "the last start point must be reachable too";
}

TEST_F(TaskRegistry, ASingleStartPointAlwaysStartsThePlayerThere) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        StartPlay(
            [](sh::Json& s) {
                Describe(s, "TaskManager")["components"][0]["playerStartPosition"] = {
                    "StartPoints/Start2"};
            },
            seed);
        EXPECT_LT(glm::distance(Object("Player")->transform()->position(), sh::Vec3(-16, 0, -20)),
                  1e-4f);
    }
}

}  // namespace
}  // namespace gameplay_test
