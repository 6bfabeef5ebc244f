/*
 * Drives the task registry through a whole play scene and checks what it leaves in the preference
 * store, the HUD texts and popups, the log and the host's calls. The store outlives a scene:
 * StartPlay loads the scene anew while the task and capture keys stay, so earlier progress has to
 * be written with MarkDone before StartPlay. The delayed popups appear only when the engine is run
 * forward, which is why many checks sit just before and just after one second of engine time. The
 * fixture's list has four tasks, numbered 0 to 3.
 */
#include "GameplayFixture.h"
#include "gameplay/GameOver.h"
#include "gameplay/Tutorial.h"

#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace gameplay_test {
namespace {

using TaskRegistry = PlayFixture;

// Completing 0 and then 2 leaves 1 as the lowest open task. Completing 1 then makes the search
// step over the finished 2 and land on 3.
TEST_F(TaskRegistry, TheNextTaskIsTheLowestOpenOneWhateverTheOrderOfCompletion) {
    StartPlay();
    EXPECT_EQ(Registry().FindNextTaskIndex(), 0);
    Registry().TaskComplete(0);
    Registry().TaskComplete(2);
    EXPECT_EQ(Registry().FindNextTaskIndex(), 1);
    EXPECT_EQ(TextOf("HUD/TaskComplete/Next"), "task 1");
    Registry().TaskComplete(1);
    EXPECT_EQ(Registry().FindNextTaskIndex(), 3);
    // Done names the task just completed, not the highest one finished so far, while Next follows
    // the search.
    EXPECT_EQ(TextOf("HUD/TaskComplete/Done"), "task 1");
    EXPECT_EQ(TextOf("HUD/TaskComplete/Next"), "task 3");
    // A completion is recorded twice, in the store under the task's key and in the flag of the
    // registry's own list, and both must agree.
    EXPECT_EQ(store->GetInt("Task2"), 1);
    EXPECT_TRUE(Registry().taskInfo[2].isTaskComplete);
    EXPECT_FALSE(Registry().taskInfo[3].isTaskComplete);
    // Only exactly 0 (or nothing) is open: any other stored value is skipped by the search.
    store->SetInt("Task3", 7);
    EXPECT_EQ(Registry().FindNextTaskIndex(), -1);
}

TEST_F(TaskRegistry, ATaskNumberOutsideTheListIsIgnored) {
    StartPlay();
    // One below the first index, one past the last index 3, and one far outside.
    for (int bad : {-1, 4, 1000}) {
        Registry().TaskComplete(bad);
        EXPECT_FALSE(store->HasKey(TaskManager::TaskKey(bad))) << bad;
    }
    EXPECT_FALSE(Shown("HUD/TaskComplete"));
    // The key is spelled out here, so the check does not lean on TaskKey building the right name.
    EXPECT_FALSE(store->HasKey("Task4"));
}

// With 0, 1 and 3 done beforehand, completing 2 leaves the search nothing to find. The task popup
// then has no next task to show, and the advert call and log lines come at once, but the store is
// wiped only together with the later popup.
TEST_F(TaskRegistry, TheLastTaskOpensTheTaskPopupAtOnceAndTheGameCompletePopupASecondLater) {
    // Progress from an earlier run counts: the only open task ends the game.
    MarkDone({0, 1, 3});
    StartPlay();
    // Taken after StartPlay and compared as a difference, so the starting value of the counter
    // does not matter.
    const int rateChecksBefore = RateUS_Popup::instance->rateUScount;
    Registry().TaskComplete(2);

    EXPECT_TRUE(Shown("HUD/TaskComplete"));
    EXPECT_EQ(TextOf("HUD/TaskComplete/Done"), "task 2");
    EXPECT_FALSE(Shown("HUD/TaskComplete/Next"));
    EXPECT_EQ(HostCalls("ADShowChaPing"), 1);
    EXPECT_TRUE(Logged("游戏通关插屏广告"));
    EXPECT_TRUE(Logged("All task Completed "));
    EXPECT_FALSE(Shown("HUD/GameComplete"));
    // The finished task is still stored here. The wipe belongs to the delayed step, so anything
    // reading progress during that second still sees it.
    EXPECT_TRUE(store->HasKey("Task2"));

    // 0.9 and then 0.2 seconds bracket the one-second delay: nothing has been wiped at 0.9,
    // everything due has happened by 1.1.
    engine->RunFor(0.9);
    EXPECT_FALSE(Shown("HUD/GameComplete"));
    EXPECT_TRUE(store->HasKey("isFirstTime"));
    engine->RunFor(0.2);
    EXPECT_TRUE(Shown("HUD/GameComplete"));
    EXPECT_FALSE(store->HasKey("Task2"));
    EXPECT_FALSE(store->HasKey("isFirstTime")) << "the next story game is a first one again";
    EXPECT_EQ(RateUS_Popup::instance->rateUScount, rateChecksBefore + 1);
}

// Fills the store with keys to keep and keys to clear, finishes the game, then checks both lists
// and the total count. A new preference key that must survive a finished story belongs in the kept
// list.
TEST_F(TaskRegistry, GameCompleteClearsTheStorysKeysAndKeepsWhatThePlayerEarned) {
    // A player who bought, played levels, set the options and saved a slot before finishing.
    using V = sh::prefs::Value;
    const std::vector<std::pair<std::string, V>> kept = {
        {"PlayerTotalCash", V(int32_t(23500))},
        {"SetGun4Status", V(std::string("Unlocked"))},
        {"SelectedGun", V(int32_t(4))},
        {"Level0CompleteStatus", V(std::string("Completed"))},
        {"Level0Stars", V(int32_t(3))},
        {"Level0BestTime", V(int32_t(41))},
        {"CurrentLevel1Status", V(std::string("Unlocked"))},
        {"CurrentLevel", V(int32_t(1))},
        {"FirstTimePlayer", V(std::string("No"))},
        {"Sounds", V(std::string("False"))},
        {"SliderSound", V(0.25f)},
        {"HasBeenShowChestPanel", V(int32_t(1))},
        {"Sav", V(int32_t(1))},
        {"Saved0", V(int32_t(1))},
        {"TimeSave0", V(std::string("2027-01-02 10:00"))},
        {"LoadX0", V(-4.5f)},
        {"NmN03", V(int32_t(1))},
        {"NmSav", V(int32_t(0))},
        // Keys this registry knows nothing of (the kit's, a consent answer) are not its own.
        {"PrivacyConsent", V(std::string("Disagree"))},
        {"Tasks", V(int32_t(2))},
        {"Task1Note", V(std::string("kept"))},
        // What the controls' lessons taught stays taught in the next story.
        {gameplay::LessonKey(gameplay::Lesson::Move), V(int32_t(1))},
        {gameplay::LessonKey(gameplay::Lesson::Hide), V(int32_t(1))},
    };
    // Task17 lies outside the four-task list, so clearing cannot just walk the current list. Tasks
    // and Task1Note among the kept keys show that starting with "Task" is not enough to be cleared
    // either.
    const std::vector<std::string> cleared = {
        "Task0", "Task1", "Task3", "Task17", "isFirstTime", "isRated", TaskManager::kCapturesKey,
        "Load"};
    MarkDone({0, 1, 3});
    store->SetInt("Task17", 1);  // a task of a longer list
    store->SetInt("isRated", 1);
    store->SetInt(TaskManager::kCapturesKey, 2);
    store->SetInt("Load", 1);
    for (const auto& [key, value] : kept) {
        // The variant holds one type, so just one of these three lines writes, and the value is
        // stored with the type that the later comparison expects.
        if (const auto* i = std::get_if<int32_t>(&value)) store->SetInt(key, *i);
        if (const auto* f = std::get_if<float>(&value)) store->SetFloat(key, *f);
        if (const auto* t = std::get_if<std::string>(&value)) store->SetString(key, *t);
    }
    StartPlay();
    // The test never writes this key itself; starting the play does. Without this check its
    // absence at the end would prove nothing.
    ASSERT_TRUE(store->HasKey("isFirstTime"));
    Registry().TaskComplete(2);
    engine->RunFor(1.1);
    ASSERT_TRUE(Shown("HUD/GameComplete"));

    for (const std::string& key : cleared) EXPECT_FALSE(store->HasKey(key)) << key;
    for (const auto& [key, value] : kept) {
        const auto it = store->entries().find(key);
        ASSERT_NE(it, store->entries().end()) << key << " was wiped";
        EXPECT_EQ(it->second, value) << key;
    }
    // Each kept key was found above, so equal sizes mean there is no extra entry. This also covers
    // Task2, which the completion itself wrote and the cleared list does not name.
    EXPECT_EQ(store->entries().size(), kept.size()) << "nothing else was left behind";
}

// Covers the three wordings: none, once, and a number of times. In the second case three blows
// still count as one capture, so the message says "once".
TEST_F(TaskRegistry, TheGameCompletePopupSaysHowOftenThePlayerWasCaught) {
    struct Case {
        int captures;
        int blowsEach;
        const char* message;
    };
    const Case cases[] = {
        {0, 0, "The neighbour never saw you coming."},
        {1, 3, "The neighbour caught you once, but you got the job done."},
        {3, 1, "The neighbour caught you 3 times, but you got the job done."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captures);
        // The capture count survives StartPlay, so each case must begin with an empty store.
        store->DeleteAll();
        // Each capture is a game over played again from the start: the scene is loaded anew.
        for (int capture = 0; capture < c.captures; ++capture) {
            StartPlay();
            for (int blow = 0; blow < c.blowsEach; ++blow) {
                Registry().GameOver();
                engine->RunFor(0.3);
            }
            // Runs past the delayed game over step before the scene is loaded again.
            engine->RunFor(1);
        }
        MarkDone({0, 1, 2});
        StartPlay();
        // A text the registry never writes, so an untouched label cannot pass for the right
        // message.
        Object("HUD/GameComplete/Message")->GetComponent<sh::Text>()->text = "old";
        Registry().TaskComplete(3);
        engine->RunFor(1.1);
        ASSERT_TRUE(Shown("HUD/GameComplete"));
        EXPECT_EQ(TextOf("HUD/GameComplete/Message"), c.message);
        EXPECT_FALSE(store->HasKey(TaskManager::kCapturesKey)) << "the next game counts afresh";
    }
}

// The hint comes from the same search for the lowest open task: with 0 and 2 done it is hint 1.
// With all four done the search finds nothing, and the old text must be replaced by an empty one.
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
    // The message is due one second after the capture and the game complete step one second after
    // the completion at 0.5. At 1.05 the first has run and the second, due at 1.5, has not.
    engine->RunFor(0.55);
    EXPECT_TRUE(Shown("HUD/GameOver"));
    EXPECT_EQ(TextOf("HUD/GameOver/Message"), "");
    EXPECT_FALSE(Shown("HUD/GameComplete"));
}

// No engine time is run between the call and the checks, so these effects must happen inside
// GameOver itself and not in its delayed step.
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

TEST_F(TaskRegistry, ACaptureEndsTheGameOnceHoweverManyBlowsItTook) {
    // The neighbour's catch lands up to three blows, each reporting here; the rate-us prompt
    // and the interstitial pace themselves by game ends, so a capture must be one of them. Play
    // resumed after a video makes the next catch a game end of its own.
    StartPlay([](sh::Json& scene) {
        // The component goes into the scene description before loading, because ResumePlay is
        // called on it further down.
        Describe(scene, "HUD/GameOver")["components"] =
            sh::Json::parse(R"([{"type": "GameOver"}])");
    });
    const int rateChecksBefore = RateUS_Popup::instance->rateUScount;
    for (int blow = 0; blow < 3; ++blow) {
        Registry().GameOver();
        engine->RunFor(0.3);
    }
    engine->RunFor(2);
    EXPECT_EQ(RateUS_Popup::instance->rateUScount, rateChecksBefore + 1);
    EXPECT_EQ(store->GetInt(TaskManager::kCapturesKey, 0), 1);
    // Kept as the cost of one capture, so the second can be required to add exactly the same
    // number.
    const int advertsAfterOne = HostCalls("ADShowChaPing");

    // The video's reward, as the play scene binds it.
    Object("HUD")->GetComponent<UIController>()->OnVideoComplete();
    Object("HUD/GameOver")->GetComponent<GameOver>()->ResumePlay();
    // Two more blows make five reports in all, yet the counters must read two captures. Resuming
    // is what lets the registry count again.
    Registry().GameOver();
    engine->RunFor(0.3);
    Registry().GameOver();
    engine->RunFor(2);
    EXPECT_EQ(RateUS_Popup::instance->rateUScount, rateChecksBefore + 2);
    EXPECT_EQ(store->GetInt(TaskManager::kCapturesKey, 0), 2);
    EXPECT_EQ(HostCalls("ADShowChaPing"), 2 * advertsAfterOne);
}

TEST_F(TaskRegistry, ThePlayerStartsAtARandomStartPointAndIsShown) {
    std::set<int> chosen;
    const sh::Vec3 points[] = {{-20, 0, -20}, {-18, 0, -20}, {-16, 0, -20}};
    // Tries seeds until all three points have come up, forty at most, since a single seed shows
    // only one choice.
    for (uint64_t seed = 1; seed <= 40 && chosen.size() < 3; ++seed) {
        StartPlay({}, seed);
        sh::GameObject* player = Object("Player");
        EXPECT_TRUE(player->activeSelf());
        EXPECT_TRUE(Shown("Environment"));
        int found = -1;
        // Stays -1 when the player stands on none of the points, which fails the check below with
        // the seed named.
        for (int k = 0; k < 3; ++k)
            if (glm::distance(player->transform()->position(), points[k]) < 1e-4f) found = k;
        ASSERT_GE(found, 0) << "seed " << seed;
        // The player takes the start point's direction as well as its position.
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
                // Replaces the list of start points with a single entry before the scene loads, so
                // the choice must be that entry whatever the seed. Start2 stands at (-16, 0, -20).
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
