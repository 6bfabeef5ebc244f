/*
 * Checks the road from the hint area to a hint on screen: the area brings up a button, an offer
 * popup leads to a rewarded video or a chest, and a reward that pays replaces the offer with the
 * text for the next open task. The tests call ShowHint directly after starting the play scene,
 * then read the outcome from HUD objects, recorded host calls and the log. Rewards and delayed
 * openings arrive through engine time, so a test has to run the engine past the delay before it
 * looks.
 */
#include "GameplayFixture.h"
#include "ads/AdModule/AdModuleManager.h"
#include "ads/AdModule/ChestPanel.h"

namespace gameplay_test {
namespace {

class Hints : public PlayFixture {
protected:
    ShowHint& Area() const { return *Object("Environment/HintArea")->GetComponent<ShowHint>(); }
    // The 0.3 second delay leaves a gap between asking and being answered in which a test can
    // change the task state; RunFor(0.5) then gets past it.
    void AnswerVideos(const std::string& answer) {
        host->settings().rewardAnswer = answer;
        host->settings().rewardDelaySeconds = 0.3;
    }
};

TEST_F(Hints, AnythingEnteringTheAreaBringsUpTheHintButtonForGood) {
    StartPlay();
    EXPECT_FALSE(Shown("HUD/HintButton"));
    sh::GameObject* ball = MakeItem("ThrownBall", sh::Vec3(0, 1, 20));
    Area().OnTriggerEnter(ball->GetComponent<sh::Collider>());
    EXPECT_TRUE(Shown("HUD/HintButton"));
    Area().OnTriggerExit(ball->GetComponent<sh::Collider>());
    EXPECT_TRUE(Shown("HUD/HintButton"));
}

TEST_F(Hints, AVideoPaysTheHintOfTheTaskThatIsNextWhenTheRewardArrives) {
    StartPlay();
    AnswerVideos("Reward");
    Object("HUD/AskHint")->SetActive(true);
    Area().btnGetHint();
    EXPECT_EQ(HostCalls("ADShowReward:Reward"), 1);
    EXPECT_TRUE(Shown("HUD/AskHint")) << "the offer stays open while the video plays";
    // Task 0 is finished while the video is still pending, so the hint must be chosen when the
    // reward arrives: a choice made at the click would still have found task 0.
    Registry().TaskComplete(0);
    engine->RunFor(0.5);
    EXPECT_TRUE(Shown("HUD/Hint"));
    EXPECT_FALSE(Shown("HUD/AskHint"));
    EXPECT_EQ(TextOf("HUD/Hint/Text"), "hint 1");
    EXPECT_TRUE(Logged("显示提示"));

    Area().ClosePopup();
    EXPECT_FALSE(Shown("HUD/Hint"));
    EXPECT_FALSE(Shown("HUD/AskHint"));
}

TEST_F(Hints, AFailedVideoShowsNoHintAndLeavesTheOfferOpen) {
    StartPlay();
    AnswerVideos("fail");
    Object("HUD/AskHint")->SetActive(true);
    Area().btnGetHint();
    engine->RunFor(0.5);
    EXPECT_FALSE(Shown("HUD/Hint"));
    EXPECT_TRUE(Shown("HUD/AskHint"));
    EXPECT_FALSE(Logged("显示提示"));
    EXPECT_EQ(TextOf("HUD/Hint/Text"), "before");
}

TEST_F(Hints, WithEveryTaskDoneTheHintLabelKeepsWhatItShowed) {
    // All four tasks are done, so there is no next task to take a hint from; the popup opens but
    // its text is not written.
    MarkDone({0, 1, 2, 3});
    StartPlay();
    Area()._ShowHint();
    EXPECT_TRUE(Shown("HUD/Hint"));
    EXPECT_EQ(TextOf("HUD/Hint/Text"), "before");
}

TEST_F(Hints, TheOfferHandsTheChestPanelAHintRewardAndOpensItHalfASecondLater) {
    StartPlay();
    using Orvane::AdModule::AdModuleManager;
    using Orvane::AdModule::ChestPanel;
    sh::GameObject* panelObject = nullptr;
    Make("AdModule", sh::Vec3(0), [&](sh::GameObject& o) {
        panelObject = sh::GameObject::Create(*engine, "ChestPanelH", o.transform());
        panelObject->SetActive(false);
        auto* panel = panelObject->AddComponent<ChestPanel>();
        auto* module = o.AddComponent<AdModuleManager>();
        // Both slots hold the same panel, so the test does not depend on which one the module
        // picks.
        module->chestPanel_H = panel;
        module->chestPanel_V = panel;
    });
    Area().ShowHintPopup();
    EXPECT_TRUE(Shown("HUD/AskHint"));
    EXPECT_TRUE(Logged("ShowHintPopup"));
    ChestPanel* panel = panelObject->GetComponent<ChestPanel>();
    EXPECT_EQ(panel->rewardString, "恭喜你获得提示");
    ASSERT_TRUE(bool(panel->videoRewardAction));
    // 0.4 seconds falls short of the half second; the next 0.2 brings the total to 0.6, just past
    // it.
    engine->RunFor(0.4);
    EXPECT_FALSE(panelObject->activeSelf());
    engine->RunFor(0.2);
    EXPECT_TRUE(panelObject->activeSelf());

    // The opened chest pays: the same hint road as a video.
    MarkDone({0, 1});
    // Tasks 0 and 1 are done by now, so the next one is task 2 and its hint is shown.
    panel->videoRewardAction();
    EXPECT_TRUE(Shown("HUD/Hint"));
    EXPECT_FALSE(Shown("HUD/AskHint"));
    EXPECT_EQ(TextOf("HUD/Hint/Text"), "hint 2");
    EXPECT_TRUE(Logged("显示提示"));
}

}  // namespace
}  // namespace gameplay_test
