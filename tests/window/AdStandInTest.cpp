// The desktop advert stand-in on screen, driven through the host calls the game makes: the
// banner strip, the interstitial that can be closed only after a few seconds, the rewarded
// video's countdown and its "close early", which answers fail, and the native panel.
#include "main/AdStandIn.h"

#include "WindowFixture.h"
#include "main/scenario/ScenarioHost.h"
#include "platform/host/DesktopHost.h"

#include <algorithm>

namespace sh::test {
namespace {

// Pixels of a picture's region that are within `tolerance` of a colour, as a share of it.
float Share(const Picture& p, Vec4 r, Color c, float tolerance = 0.08f) {
    int n = 0, total = 0;
    for (int y = int(r.y); y < int(r.y + r.w); ++y)
        for (int x = int(r.x); x < int(r.x + r.z); ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            const Color q = p.At(x, y);
            ++total;
            n += std::abs(q.r - c.r) < tolerance && std::abs(q.g - c.g) < tolerance &&
                 std::abs(q.b - c.b) < tolerance;
        }
    return total ? float(n) / float(total) : 0.f;
}

class AdStandInTest : public WindowTest {
protected:
    // The window is 640 x 360, so the stand-in's unit (720 pixels on the short side) is 0.5.
    static constexpr float u = 0.5f;
    const Color kMark{1, 0.85f, 0.2f, 1};

    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFailure()) return;
        Start();
        Play();
    }
    HostBridge& Host() { return *game_->host(); }
    ScenarioHost& Recorder() { return *dynamic_cast<ScenarioHost*>(game_->host()); }
    DesktopHost& Desktop() { return *Host().FindDesktop(); }
    AdStandIn& Ads() { return *front_->ads(); }
    // The close button of a full-screen advert, bottom-up window pixels.
    Vec4 CloseButton() const {
        return {float(kWidth) - 200 * u, float(kHeight) - 80 * u, 180 * u, 60 * u};
    }
    // A corner of the close button, clear of its label.
    Vec4 CloseCorner() const {
        const Vec4 c = CloseButton();
        return {c.x + 2, c.y + 2, 12, 6};
    }
    void ClickClose() {
        const Vec4 c = CloseButton();
        Click(c.x + c.z / 2, c.y + c.w / 2);
        engine().RunFrames(1);
    }
};

TEST_F(AdStandInTest, TheBannerIsAStripAlongTheBottomUntilItIsTakenDown) {
    const Vec4 markLine{0, 70 * u + 0.5f, float(kWidth), 1};
    EXPECT_LT(Share(Shot(), markLine, kMark), 0.5f);
    ASSERT_TRUE(Host().CallVoid("ADShowBanner").ok());
    EXPECT_GT(Share(Shot(), markLine, kMark), 0.9f);
    EXPECT_FALSE(Ads().Modal()) << "a banner leaves the game playable";
    ASSERT_TRUE(Host().CallVoid("DisableShowBanner").ok());
    EXPECT_LT(Share(Shot(), markLine, kMark), 0.5f);
}

TEST_F(AdStandInTest, AnInterstitialCoversTheGameAndClosesOnlyAfterThreeSeconds) {
    const Color cover{0.05f, 0.05f, 0.08f, 1};
    const Vec4 screen{0, 0, float(kWidth), float(kHeight)};
    ASSERT_TRUE(Host().CallVoid("ADShowChaPing").ok());
    // It loads first: what asked for it (a capture) stays on screen meanwhile.
    engine().RunFor(Desktop().settings().interstitialLoadSeconds - 0.2);
    EXPECT_FALSE(Ads().Modal());
    engine().RunFor(0.3);
    EXPECT_TRUE(Ads().Modal());
    EXPECT_GT(Share(Shot(), screen, cover, 0.06f), 0.6f);
    EXPECT_EQ(Share(Shot(), CloseCorner(), {0.85f, 0.85f, 0.85f, 1}), 0.f) << "no button yet";

    engine().RunFor(AdStandIn::kCloseAfter - 1);
    ClickClose();
    EXPECT_TRUE(Ads().Modal()) << "closed before its time";

    engine().RunFor(1.1);
    EXPECT_GT(Share(Shot(), CloseCorner(), {0.85f, 0.85f, 0.85f, 1}), 0.9f);
    const auto shown = engine().scenes().activeSceneName();
    ClickClose();
    EXPECT_FALSE(Ads().Modal());
    EXPECT_LT(Share(Shot(), screen, cover, 0.06f), 0.3f);
    EXPECT_EQ(engine().scenes().activeSceneName(), shown) << "the click went to the advert only";
}

// A capture asks at every blow and again with its popup: the player sees one advert, after the
// caught sequence, and a scripted tap meanwhile lands on the advert as a finger would.
TEST_F(AdStandInTest, ACaptureBringsOneInterstitialThatTakesTheTapsOverIt) {
    Run("call AdEmpty:AdEmpty ADShowChaPing\nwait 0.5\n"
        "call AdEmpty:AdEmpty ADShowChaPing\nwait 0.5\n"
        "call AdEmpty:AdEmpty ADShowChaPing\nwait 2.5\n"
        "call AdEmpty:AdEmpty ADShowChaPing\n"
        "tap HUD/PauseButton\nwait-frames 2\n"
        "expect inactive HUD/PopupPause\n");
    ASSERT_TRUE(Ads().Modal());
    engine().RunFor(AdStandIn::kCloseAfter);
    ClickClose();
    EXPECT_FALSE(Ads().Modal());
    engine().RunFor(Desktop().settings().interstitialLoadSeconds + 1);
    EXPECT_FALSE(Ads().Modal()) << "a second interstitial for the same capture";
    EXPECT_EQ(std::count(Desktop().shown().begin(), Desktop().shown().end(), "ADShowChaPing"), 1);
    EXPECT_EQ(std::count(Desktop().calls().begin(), Desktop().calls().end(), "ADShowChaPing"), 4);

    // With nothing over it, the same tap reaches the HUD.
    Run("tap HUD/PauseButton\nwait-frames 2\nexpect active HUD/PopupPause\n");
}

TEST_F(AdStandInTest, ARewardedVideoCountsDownAndClosingEarlyAnswersFail) {
    Desktop().settings().rewardDelaySeconds = 5;
    ASSERT_TRUE(Host().CallVoid("ADShowReward", "hint").ok());
    engine().RunFrames(1);
    ASSERT_TRUE(Ads().Modal());
    // The countdown's line sits below the middle; only it changes as the seconds go.
    const Vec4 line{0, float(kHeight) * 0.5f - 80 * u, float(kWidth), 60 * u};
    const Picture at5 = Shot();
    engine().RunFor(1.2);
    const Picture at4 = Shot();
    const Difference d = Compare(at5, at4, line);
    EXPECT_GT(d.changed, 10) << "the count went down";
    EXPECT_EQ(d.outside, 0);
    EXPECT_GT(Share(at4, CloseCorner(), {0.85f, 0.85f, 0.85f, 1}), 0.9f) << "close early";

    ClickClose();
    engine().RunFrames(2);
    EXPECT_FALSE(Ads().Modal());
    EXPECT_FALSE(Desktop().advertPlaying());
    const auto& messages = Recorder().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "AdEmpty.ReceiveRewardFromAndroid(fail)"),
              messages.end())
        << ::testing::PrintToString(messages);
}

TEST_F(AdStandInTest, TheNativePanelShowsBesideTheGameAndItsCrossClosesIt) {
    const Vec4 panel{float(kWidth) - 340 * u, 90 * u, 320 * u, 200 * u};
    const Vec4 corner{panel.x + 3, panel.y + 12, 20, 20};
    const Color paper{0.95f, 0.95f, 0.92f, 1};
    EXPECT_LT(Share(Shot(), corner, paper), 0.5f);
    ASSERT_TRUE(Host().CallVoid("ADShowNative").ok());
    EXPECT_GT(Share(Shot(), corner, paper), 0.9f);
    EXPECT_FALSE(Ads().Modal());
    // The cross at its top right.
    Click(float(kWidth) - 40 * u, 270 * u);
    engine().RunFrames(1);
    EXPECT_LT(Share(Shot(), corner, paper), 0.5f);
    EXPECT_FALSE(Desktop().adverts().native) << "the host still counts the panel as shown";
    ASSERT_TRUE(Host().CallVoid("ADShowNative").ok());
    EXPECT_GT(Share(Shot(), corner, paper), 0.9f) << "the game shows it again";
}

// The stand-in draws what the host has up, not what the host's call record says since it last
// looked: an advert asked for after the record was cleared still shows.
TEST_F(AdStandInTest, AnAdvertShownAfterTheCallRecordIsClearedStillShows) {
    const Vec4 markLine{0, 70 * u + 0.5f, float(kWidth), 1};
    ASSERT_TRUE(Host().CallVoid("MoreExciting").ok());
    EXPECT_LT(Share(Shot(), markLine, kMark), 0.5f);
    const size_t recorded = Desktop().calls().size();
    Desktop().ClearCalls();
    // As many calls again as the record held, the banner last: the record is as long as when
    // the stand-in last looked.
    for (size_t i = 1; i < recorded; ++i) ASSERT_TRUE(Host().CallVoid("MoreExciting").ok());
    ASSERT_TRUE(Host().CallVoid("ADShowBanner").ok());
    EXPECT_GT(Share(Shot(), markLine, kMark), 0.9f);
}

}  // namespace
}  // namespace sh::test
