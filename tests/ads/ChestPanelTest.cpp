// The chest panel over physics steps: taps, the bar following and draining, the animation
// speed, the video at a quarter, opening, the tip and what a destroyed panel leaves behind.
#include "ChestFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ads_test {
namespace {

using ::testing::Each;
using ::testing::Eq;

// Steps the chest panel through physics time and checks how taps, the bar, the chest video and the
// opening depend on one another. Taps raise a target, each step moves the bar a fifth of the way
// to it, and the bar's own value decides the animation speed, the video request and the opening.
// The request goes to the installed host, and its result comes back through a callback the panel
// registers with the facade. SetUp shows the panel before it clears calls and log, so cases count
// from zero; ChestWhereTest instead picks platform and host before it builds the scene.
class ChestPanelTest : public ChestFixture {
protected:
    void SetUp() override {
        sh::DesktopHostSettings settings;
        settings.rewardDelaySeconds = 100;  // no answer unless a case asks for one
        host = UseDesktopHost(settings);
        Build();
        module->ShowChestPanel();
        ASSERT_TRUE(panelH->gameObject()->activeSelf());
        host->ClearCalls();
        ClearLog();
    }
    int Videos() { return ChestVideos(host->calls()); }
    // Steps until the chest video is asked for once more; the step count, or -1.
    int StepUntilVideo(int maxSteps = 100) {
        const int before = Videos();
        for (int i = 1; i <= maxSteps; ++i) {
            Steps(1);
            if (Videos() > before) return i;
        }
        return -1;
    }

    sh::DesktopHost* host = nullptr;
};

// Twelve taps of 0.025 set the target to 0.3, and after n steps the bar stands at 0.3 * (1 -
// 0.8^n). Step 8 leaves it at 0.2497, just short of the threshold, and step 9 brings it to 0.2597,
// so the request belongs to the ninth step.
TEST_F(ChestPanelTest, TheVideoIsAskedOnceAtTheFirstStepTheBarShowsAQuarter) {
    Tap(panelH, 12);
    bool asked = false;
    for (int step = 0; step < 40 && !asked; ++step) {
        const float before = panelH->fill();
        Steps(1);
        const float after = panelH->fill();
        if (after < ChestPanel::kVideoThreshold) {
            ASSERT_EQ(Videos(), 0) << "step " << step << " fill " << after;
        } else {
            // The bar lags the target, so the video waits for the bar, not the taps.
            EXPECT_LT(before, ChestPanel::kVideoThreshold);
            EXPECT_EQ(Videos(), 1);
            asked = true;
        }
    }
    ASSERT_TRUE(asked);
    // The bar stays above a quarter for these 30 steps, so a request tied to the level alone would
    // repeat here.
    Tap(panelH, 20);
    Steps(30);
    EXPECT_EQ(Videos(), 1);
    EXPECT_TRUE(panelH->rewardVideoPlayed);
    EXPECT_EQ(facade->RewardVideoEndCallback.size(), 1u);

    // Shown again, it asks again but stays registered once.
    panelH->gameObject()->SetActive(false);
    module->ShowChestPanel();
    Tap(panelH, 12);
    ASSERT_GT(StepUntilVideo(), 0);
    EXPECT_EQ(Videos(), 2);
    EXPECT_EQ(facade->RewardVideoEndCallback.size(), 1u);
}

TEST_F(ChestPanelTest, TheBarFollowsTheTargetWhichTapsRaiseAndIdlingDrains) {
    struct Case {
        const char* name;
        float target, fill, idle;  // state before the taps
        bool open;
        int taps, steps;
        float wantTarget, wantFill, tolerance;
    };
    // Eight taps make 0.2, and 14 steps bring the bar to 0.2 * (1 - 0.8^14) = 0.1912. Of 65 steps,
    // the first 15 use up the 0.3 s and the other 50 take 0.01 off the target. From 0.0001 the bar
    // still gains 0.00002 although the target ends at 0, so the bar moves before the drain.
    // Forty-one taps add up to 1.025, cut to 1.
    const std::vector<Case> cases = {
        {"one step covers a fifth of the gap", 0, 0, 0, false, 4, 1, 0.1f, 0.02f, 1e-5f},
        {"no drain within 0.3 s of a tap", 0, 0, 0, false, 8, 14, 0.2f, 0.19120f, 1e-4f},
        // 50 draining steps of 0.02 s at 0.01 per second; the bar lags just above.
        {"then 0.01 per second", 0, 0, 0, false, 8, 65, 0.19f, 0.1908f, 5e-4f},
        {"a tap restarts the idle time", 0.5f, 0.5f, 1.f, false, 1, 1, 0.525f, 0.505f, 1e-5f},
        {"draining stops at 0", 0.0001f, 0, 5.f, false, 0, 1, 0, 0.00002f, 1e-6f},
        {"an open chest does not drain", 0.5f, 0.5f, 5.f, true, 0, 10, 0.5f, 0.5f, 0},
        {"a tap near the top stops at 1", 0.99f, 0, 0, false, 1, 0, 1, 0, 0},
        {"41 taps from empty reach exactly 1", 0, 0, 0, false, 41, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        // Showing the panel again resets it, so the starting state has to be written after
        // ShowChestPanel.
        panelH->gameObject()->SetActive(false);
        module->ShowChestPanel();
        panelH->adTag = false;  // keeps the video out of the bar's way
        panelH->fillAmountTarget = c.target;
        panelH->progressBar->SetFillAmount(c.fill);
        panelH->hitTimer = c.idle;
        panelH->chestIsOpen = c.open;
        // The taps come after hitTimer is set: with 1 s of idling already on it, the tap has to
        // clear that time or the next step would drain the target.
        Tap(panelH, c.taps);
        Steps(c.steps);
        EXPECT_NEAR(panelH->fillAmountTarget, c.wantTarget, c.tolerance) << c.name;
        EXPECT_NEAR(panelH->fill(), c.wantFill, c.tolerance) << c.name;
        EXPECT_LE(panelH->fillAmountTarget, 1.f) << c.name;
    }
}

TEST_F(ChestPanelTest, TheChestShakesFasterAsTheBarFills) {
    const std::vector<std::pair<float, float>> cases = {
        {0.f, 1.f},  {0.2499f, 1.f}, {0.25f, 1.5f}, {0.4999f, 1.5f},
        {0.5f, 2.f}, {0.74f, 2.f},   {0.75f, 2.5f}, {1.f, 2.5f},
    };
    ChestAnimator* anim = panelH->chestAnim.Get();
    ASSERT_NE(anim, nullptr);
    for (const auto& [fill, speed] : cases) {
        panelH->adTag = false;
        panelH->progressBar->SetFillAmount(fill);
        // With the target equal to the bar and no idle time there is no gap to close and no drain,
        // so the step judges exactly the given fill.
        panelH->fillAmountTarget = fill;
        panelH->hitTimer = 0;
        Steps(1);
        EXPECT_FLOAT_EQ(anim->speed, speed) << "fill " << fill;
    }
    // Crossing three quarters within one step.
    panelH->progressBar->SetFillAmount(0.74f);
    panelH->fillAmountTarget = 0.74f;
    Steps(1);
    EXPECT_FLOAT_EQ(anim->speed, 2.f);
    // The step closes a fifth of the 0.1 gap, from 0.74 to 0.76. The speed has to follow the moved
    // bar within that same step; taken from the old value it would still be 2.
    panelH->fillAmountTarget = 0.84f;
    Steps(1);
    EXPECT_NEAR(panelH->fill(), 0.76f, 1e-5f);
    EXPECT_FLOAT_EQ(anim->speed, 2.5f);
}

TEST_F(ChestPanelTest, AFailedVideoStillFillsTheBarOpensTheChestAndShowsTheTip) {
    host->settings().rewardAnswer = "fail";
    host->settings().rewardDelaySeconds = 0.2;
    Counter reward;
    panelH->gameObject()->SetActive(false);
    module->AddChestPanelReward(reward.Action(), "恭喜你获得提示");
    module->ShowChestPanel();
    // The taps only take the target to 0.3 and none follow, so the rest of the filling has to come
    // from the end of the video, although the host answers with a failure.
    Tap(panelH, 12);
    ASSERT_GT(StepUntilVideo(), 0);

    int opened = -1;
    // Stops at the step the chest opens, so the waits for the tip below count from the opening.
    for (int i = 0; i < 100 && opened < 0; ++i) {
        Steps(1);
        if (panelH->chestIsOpen) opened = i;
    }
    ASSERT_GE(opened, 0) << "the chest never opened";
    EXPECT_EQ(reward.runs, 1);
    EXPECT_GE(panelH->fill(), ChestPanel::kOpenThreshold);
    EXPECT_EQ(Videos(), 1);

    sh::GameObject* tip = panelH->TipRewardPanel.Get();
    Steps(20);  // 0.4 s
    EXPECT_FALSE(tip->activeSelf());
    // This makes 0.6 s since the opening, so the tip has to appear between 0.4 s and 0.6 s.
    Steps(10);
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_EQ(tip->Find("RewardText")->GetComponent<sh::Text>()->text, "恭喜你获得提示");
    EXPECT_EQ(reward.runs, 1);

    // OK closes tip and panel; the next showing starts over but keeps the reward.
    panelH->okButton->Press();
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_FALSE(panelH->gameObject()->activeSelf());
    module->ShowChestPanel();
    EXPECT_FLOAT_EQ(panelH->fill(), 0.f);
    EXPECT_FALSE(panelH->chestIsOpen);
    EXPECT_FALSE(panelH->rewardVideoPlayed);
    EXPECT_FLOAT_EQ(panelH->fillAmountTarget, 0.f);
    EXPECT_TRUE(panelH->videoRewardAction);
    // One listener per button after another showing: a duplicate would run the handler twice for
    // one press.
    EXPECT_EQ(panelH->openChestButton->onClick.listenerCount(), 1u);
    EXPECT_EQ(panelH->okButton->onClick.listenerCount(), 1u);
}

TEST_F(ChestPanelTest, WithoutTheFacadesTagNoVideoIsAskedAndNothingIsLogged) {
    panelH->adTag = false;
    // After 30 steps the bar is near 0.3, past the video's threshold, so it is the missing tag
    // that holds the request back. It also suppresses the line ChestWhereTest expects when adverts
    // are off.
    Tap(panelH, 12);
    Steps(30);
    EXPECT_EQ(Videos(), 0);
    EXPECT_TRUE(GameLines().empty());
    Tap(panelH, 40);
    Steps(60);
    EXPECT_TRUE(panelH->chestIsOpen);
    // No reward and no text were handed over: the tip keeps its own words.
    sh::GameObject* tip = panelH->TipRewardPanel.Get();
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_EQ(tip->Find("RewardText")->GetComponent<sh::Text>()->text, "恭喜获得奖励");
}

TEST_F(ChestPanelTest, ADestroyedPanelIsNoLongerReachedByVideoResults) {
    Tap(panelH, 12);
    ASSERT_GT(StepUntilVideo(), 0);
    ASSERT_EQ(facade->RewardVideoEndCallback.size(), 1u);
    const sh::Ref<ChestPanel> gone = panelH;

    engine.DestroySceneObjects();  // the module's scene unloads; the facade stays
    ASSERT_FALSE(gone);
    ASSERT_EQ(AdEmpty::Instance.Get(), facade);
    EXPECT_EQ(facade->RewardVideoEndCallback.size(), 0u);
    facade->ReceiveRewardFromAndroid("Reward");
    EXPECT_FLOAT_EQ(sh::Time::timeScale(engine), 1.f);
}

// ---- when the video may be asked for ------------------------------------------------------

struct WhereCase {
    const char* name;
    sh::RuntimePlatform platform;
    enum HostUsed { Desktop, Scripted, None } hostUsed;
    std::optional<bool> hostEnableAd;  // what the host reports; nullopt: no such field
    // In the rows where the host reports a value on Linux or Android, this is its opposite, so the
    // outcome shows that the host's value replaces it.
    bool sceneEnableAd;                // the module's value before its start
    bool video;
    const char* offLine;  // the line written each step instead, when no video
};

class ChestWhereTest : public ChestFixture, public ::testing::WithParamInterface<WhereCase> {};

TEST_P(ChestWhereTest, TheVideoNeedsAPhoneHostWithAdvertsOnOrTheWindowsEditor) {
    const WhereCase& c = GetParam();
    app->platform = c.platform;
    std::function<std::vector<std::string>()> calls;
    // The host has to be in place before Build, because the module takes EnableAD from it when it
    // starts.
    if (c.hostUsed == WhereCase::Desktop) {
        sh::DesktopHostSettings settings;
        settings.enableAd = c.hostEnableAd.value_or(false);
        settings.rewardDelaySeconds = 100;
        sh::DesktopHost* host = UseDesktopHost(settings);
        calls = [host] { return host->calls(); };
    } else if (c.hostUsed == WhereCase::Scripted) {
        ScriptedHost* host = UseScriptedHost();
        host->enableAd = c.hostEnableAd;
        calls = [host] { return host->calls; };
    } else {
        UseNoneHost();
        calls = [] { return std::vector<std::string>{}; };
    }
    Build({{"EnableAD", c.sceneEnableAd}, {"debugAdTag", true}});
    module->ShowChestPanel();
    ChestPanel* panel = module->currentChestPanel.Get();
    ASSERT_NE(panel, nullptr);
    // Without the tag neither the video nor the off line appears, so the rows below would fail for
    // another reason.
    ASSERT_TRUE(panel->adTag);
    ClearLog();

    Tap(panel, 12);
    Steps(30);
    EXPECT_EQ(ChestVideos(calls()), c.video ? 1 : 0);
    EXPECT_EQ(panel->rewardVideoPlayed, c.video);
    std::vector<std::string> offLines;
    for (const auto& line : GameLines())
        if (line.rfind("未启用广告", 0) == 0) offLines.push_back(line);
    if (c.video) {
        EXPECT_TRUE(offLines.empty());
    } else {
        // Once per step from the first step at a quarter on.
        EXPECT_GT(offLines.size(), 10u);
        EXPECT_THAT(offLines, Each(Eq(c.offLine)));
        Tap(panel, 40);
        Steps(60);
        EXPECT_TRUE(panel->chestIsOpen);
    }
}

// With no host activity the scene's true survives, as EnableAD:True shows, yet no video is asked:
// the flag alone is not enough. The Windows editor asks although host and scene both say false.
INSTANTIATE_TEST_SUITE_P(
    Platforms, ChestWhereTest,
    ::testing::Values(
        WhereCase{"desktop stand-in, adverts on", sh::RuntimePlatform::LinuxPlayer,
                  WhereCase::Desktop, true, false, true, nullptr},
        WhereCase{"desktop stand-in, adverts off", sh::RuntimePlatform::LinuxPlayer,
                  WhereCase::Desktop, false, true, false, "未启用广告 EnableAD:False"},
        WhereCase{"desktop, none backend", sh::RuntimePlatform::LinuxPlayer, WhereCase::None,
                  std::nullopt, true, false, "未启用广告 EnableAD:True"},
        WhereCase{"phone, adverts on", sh::RuntimePlatform::Android, WhereCase::Scripted, true,
                  false, true, nullptr},
        WhereCase{"phone, adverts off", sh::RuntimePlatform::Android, WhereCase::Scripted, false,
                  true, false, "未启用广告 EnableAD:False"},
        WhereCase{"Windows editor", sh::RuntimePlatform::WindowsEditor, WhereCase::Scripted, false,
                  false, true, nullptr},
        WhereCase{"Linux editor", sh::RuntimePlatform::LinuxEditor, WhereCase::None, std::nullopt,
                  true, false, "未启用广告 EnableAD:True"}),
    [](const ::testing::TestParamInfo<WhereCase>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores here and needs distinct names:
        // "phone, adverts on" becomes phone__adverts_on. The cast is needed because isalnum is
        // undefined for negative char values.
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace
}  // namespace ads_test
