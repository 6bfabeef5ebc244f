#include "platform/host/DesktopHost.h"

#include "HostContract.h"
#include "platform/core/Log.h"
#include "platform/host/HostBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace sh {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class QuietLog : public ::testing::Test {
protected:
    // The clear comes after the start, so lines captured by an earlier test cannot reach the exact
    // ElementsAre checks on Lines().
    void SetUp() override {
        Logger::Current().SetEcho(false);
        Logger::Current().StartCapture();
        Logger::Current().ClearCapture();
    }
    // Drops the captured lines but leaves capture on and echo off, so a later test in this process
    // runs with those settings unless it changes them.
    void TearDown() override { Logger::Current().ClearCapture(); }
    static std::vector<std::string> Lines() { return Logger::Current().CapturedTexts(); }
};

// Builds the expected reward message: the object addressed, the method to run on it, and the
// answer as its argument. The strings are taken by value so that they can be moved in.
HostMessage RewardAnswer(std::string object, std::string answer) {
    return HostMessage{std::move(object), "ReceiveRewardFromAndroid", std::move(answer)};
}

// --- choosing a bridge -------------------------------------------------------------------

using HostKindTest = QuietLog;

// Parsing is exact: a different case ("JVM") or a trailing space ("desktop ") is refused like an
// unknown name. A refusal gives nullopt and one log line with the name in quotes, so the empty
// name shows up as a pair of quotes.
TEST_F(HostKindTest, ParsesTheThreeNamesAndReportsAnythingElse) {
    EXPECT_EQ(ParseHostKind("none"), HostKind::None);
    EXPECT_EQ(ParseHostKind("desktop"), HostKind::Desktop);
    EXPECT_EQ(ParseHostKind("jvm"), HostKind::Jvm);
    for (std::string_view bad : {"", "JVM", "desktop ", "android"}) {
        // Without this clear the second bad name would find two lines, and ElementsAre accepts
        // exactly one.
        Logger::Current().ClearCapture();
        EXPECT_EQ(ParseHostKind(bad), std::nullopt) << bad;
        EXPECT_THAT(Lines(), ElementsAre(HasSubstr("\"" + std::string(bad) + "\""))) << bad;
    }
    // The round trip ties ToString to the parser: renaming a kind in one of them alone fails here.
    for (HostKind kind : {HostKind::None, HostKind::Desktop, HostKind::Jvm}) {
        EXPECT_EQ(ParseHostKind(ToString(kind)), kind);
    }
}

TEST_F(HostKindTest, NoBridgeFailsEveryCallAndNeverAnswers) {
    HostSettings settings;
    settings.kind = HostKind::None;
    auto host = MakeHostBridge(settings);
    // One call of each shape: without text, with text, a string field and a boolean field. They
    // must all give the same error text.
    const std::vector<std::string> errors = {
        host->CallVoid("ADShowChaPing").error,
        host->CallVoid("ADShowReward", "Reward").error,
        host->GetStaticString("platformName").error,
        host->GetBool("EnableAD").error,
    };
    for (const auto& error : errors) EXPECT_EQ(error, "no host bridge");
    EXPECT_FALSE(host->CallVoid("ADShowBanner").ok());
    host->Tick(10.0);
    EXPECT_THAT(host->TakeMessages(), IsEmpty());
    EXPECT_EQ(host->FindDesktop(), nullptr) << "no stand-in to draw";
}

// The kind is left untouched, which is what shows that desktop is the default. The platform name
// proves that the nested desktop settings reach the host.
TEST_F(HostKindTest, DesktopIsTheDefaultAndGetsItsSettings) {
    HostSettings settings;
    settings.desktop.platformName = "MI";
    auto host = MakeHostBridge(settings);
    auto* desktop = dynamic_cast<DesktopHost*>(host.get());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(host->GetStaticString("platformName").value, "MI");
    // FindDesktop must hand back this very object, not just any desktop host.
    EXPECT_EQ(host->FindDesktop(), desktop);
}

// --- the desktop stand-in ---------------------------------------------------------------

using DesktopHostTest = QuietLog;

TEST_F(DesktopHostTest, TakesEveryContractMethodAndRecordsAndLogsIt) {
    DesktopHost host;
    // Collects the record the host should hold at the end, in call order, since calls() is
    // compared as a whole.
    std::vector<std::string> expected;
    for (std::string_view method : test::kPlainHostMethods) {
        Logger::Current().ClearCapture();
        const auto result = host.CallVoid(method);
        EXPECT_TRUE(result.ok()) << method << ": " << result.error;
        EXPECT_THAT(Lines(), ElementsAre("host: " + std::string(method)));
        expected.emplace_back(method);
    }
    Logger::Current().ClearCapture();
    EXPECT_TRUE(host.CallVoid("ADShowReward", "宝箱激励").ok());
    EXPECT_THAT(Lines(), ElementsAre("host: ADShowReward(宝箱激励)"));
    EXPECT_TRUE(host.CallVoid("ADShowReward", "").ok());
    // The record joins name and text with a colon, even for an empty text. That keeps a call with
    // "" ("ADShowReward:") apart from a call without text ("ADShowReward").
    expected.insert(expected.end(), {"ADShowReward:宝箱激励", "ADShowReward:"});
    EXPECT_EQ(host.calls(), expected);
    host.ClearCalls();
    EXPECT_THAT(host.calls(), IsEmpty());
}

// Methods are matched by exact name and by signature, as in Java. In the errors, ()V means no
// argument and no result, and (Ljava/lang/String;)V means one String argument. So ADShowReward
// without a text and ADShowBanner with one are both refused, though each name exists in the other
// form.
TEST_F(DesktopHostTest, RefusesWhatAPhoneActivityWouldNotHave) {
    struct Case {
        std::string_view method;
        // nullopt picks the overload without text, which is a different Java signature from
        // passing an empty string.
        std::optional<std::string_view> text;
        std::string_view error;
    };
    const Case cases[] = {
        {"ADShowFoo", std::nullopt, "no method ADShowFoo()V"},
        {"adshowbanner", std::nullopt, "no method adshowbanner()V"},
        {"", std::nullopt, "no method ()V"},
        {"ADShowReward", std::nullopt, "no method ADShowReward()V"},
        {"ADShowBanner", "Reward", "no method ADShowBanner(Ljava/lang/String;)V"},
    };
    DesktopHost host;
    for (const Case& c : cases) {
        Logger::Current().ClearCapture();
        const auto result = c.text ? host.CallVoid(c.method, *c.text) : host.CallVoid(c.method);
        EXPECT_FALSE(result.ok()) << c.method;
        EXPECT_THAT(result.error, HasSubstr(c.error));
        EXPECT_THAT(Lines(), ElementsAre(HasSubstr(c.error)));
    }
    // A refused call must leave no trace but its log line: no entry in the record and no advert
    // playing.
    EXPECT_THAT(host.calls(), IsEmpty());
    EXPECT_FALSE(host.advertPlaying());
}

TEST_F(DesktopHostTest, FieldsFollowTheSettings) {
    for (const char* name : {"VIVO", "MI", "OPPO"}) {
        DesktopHostSettings settings;
        settings.platformName = name;
        DesktopHost host(settings);
        EXPECT_EQ(host.GetStaticString("platformName").value, name);
    }
    // With default settings no platform name is set, and reading it is an error that names the
    // field rather than an empty string.
    DesktopHost plain;
    EXPECT_THAT(plain.GetStaticString("platformName").error, HasSubstr("platformName"));
    EXPECT_EQ(plain.GetBool("EnableAD").value, true);
    // Field names are case-sensitive, and a field answers only to the getter of its own type: the
    // boolean cannot be read as a string, nor the string as a boolean.
    EXPECT_FALSE(plain.GetBool("enableAD").ok());
    EXPECT_FALSE(plain.GetStaticString("EnableAD").ok());
    EXPECT_FALSE(plain.GetBool("platformName").ok());

    DesktopHostSettings off;
    off.enableAd = false;
    EXPECT_EQ(DesktopHost(off).GetBool("EnableAD").value, false);
}

TEST_F(DesktopHostTest, RewardAnswersOnlyOnceItsDelayHasPassed) {
    DesktopHost host;  // one real second, "Reward", to "AdEmpty"
    ASSERT_TRUE(host.CallVoid("ADShowReward", "宝箱激励").ok());
    EXPECT_TRUE(host.advertPlaying());
    EXPECT_DOUBLE_EQ(host.AdvertSecondsLeft(), 1.0);
    // Two ticks of 0.4 leave 1.0 - 0.8 = 0.2 seconds, so nothing may be queued yet. The third tick
    // of 0.25 passes the end by 0.05 and releases the answer.
    host.Tick(0.4);
    host.Tick(0.4);
    EXPECT_THAT(host.TakeMessages(), IsEmpty());
    EXPECT_NEAR(host.AdvertSecondsLeft(), 0.2, 1e-9);
    host.Tick(0.25);
    EXPECT_THAT(host.TakeMessages(), ElementsAre(RewardAnswer("AdEmpty", "Reward")));
    EXPECT_FALSE(host.advertPlaying());
    // The overshoot of 0.05 must not show as a negative remainder.
    EXPECT_EQ(host.AdvertSecondsLeft(), 0.0);
    // Taking messages empties the queue and a finished advert is gone, so more time brings no
    // second answer.
    host.Tick(5.0);
    EXPECT_THAT(host.TakeMessages(), IsEmpty());
}

// Each row changes the answer, the object addressed and the delay together, then checks just
// before and just after the delay.
TEST_F(DesktopHostTest, AnswerObjectAndDelayAreConfigurable) {
    struct Case {
        std::string answer;
        std::string object;
        double delay;
        double tickBefore;  // just short of the delay: still silent
    };
    const Case cases[] = {
        {"fail", "AdEmpty", 2.5, 2.4},
        {"Reward_fail", "AdFacade", 0.1, 0.05},
        {"reward", "AdEmpty", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        DesktopHostSettings settings;
        settings.rewardAnswer = c.answer;
        settings.facadeObjectName = c.object;
        settings.rewardDelaySeconds = c.delay;
        DesktopHost host(settings);
        ASSERT_TRUE(host.CallVoid("ADShowReward", "x").ok());
        // Never inside the call itself, even without a delay: the game reads answers per frame.
        EXPECT_THAT(host.TakeMessages(), IsEmpty()) << c.answer;
        // The row without a delay has no moment before its end, so this check is skipped for it.
        if (c.tickBefore > 0) {
            host.Tick(c.tickBefore);
            EXPECT_THAT(host.TakeMessages(), IsEmpty()) << c.answer;
        }
        // Brings the total just past the delay: for 2.5 and 2.4 this tick is 0.100001. The extra
        // millionth keeps rounding from leaving the advert a hair short.
        host.Tick(c.delay - c.tickBefore + 1e-6);
        EXPECT_THAT(host.TakeMessages(), ElementsAre(RewardAnswer(c.object, c.answer)));
    }
}

TEST_F(DesktopHostTest, AdvertsPlayOneAfterAnotherWithTheAnswerOfTheirTime) {
    DesktopHost host;
    ASSERT_TRUE(host.CallVoid("ADShowReward", "first").ok());
    // Changes the live settings between two calls. The first advert must keep "Reward", because an
    // advert's answer is fixed when it is requested, not when it ends.
    host.settings().rewardAnswer = "fail";
    ASSERT_TRUE(host.CallVoid("ADShowReward", "second").ok());
    host.Tick(0.5);
    // Counts the advert now playing, not the queue: 0.5 rather than the 1.5 seconds that both
    // still need.
    EXPECT_DOUBLE_EQ(host.AdvertSecondsLeft(), 0.5);
    // 0.5 ends the first; the second then plays its full second, so 1.4 more leaves 0.1 of it.
    host.Tick(1.4);
    EXPECT_THAT(host.TakeMessages(), ElementsAre(RewardAnswer("AdEmpty", "Reward")));
    EXPECT_NEAR(host.AdvertSecondsLeft(), 0.1, 1e-9);
    host.Tick(0.1 + 1e-9);
    EXPECT_THAT(host.TakeMessages(), ElementsAre(RewardAnswer("AdEmpty", "fail")));
    EXPECT_THAT(host.calls(), ElementsAre("ADShowReward:first", "ADShowReward:second"));
}

// What the window draws comes from this state alone: each case plays calls (a text after '|'),
// or the player's closes ("close full screen", "close native"), on a fresh host.
TEST_F(DesktopHostTest, WhatIsOnScreenFollowsTheCallsAndThePlayersCloses) {
    using F = FullScreenAdvert;
    // The three places on screen are independent, so a banner, a native advert and a full-screen
    // one can be up together. There is one full-screen place: a new advert there replaces the old.
    struct Case {
        std::vector<std::string> steps;
        bool banner, native;
        F fullScreen;
        // Counts full-screen adverts put up so far. Closing one does not lower it, so show, close,
        // show ends at 2.
        uint64_t fullScreenShown;
    };
    const Case cases[] = {
        {{}, false, false, F::None, 0},
        {{"ADShowBanner"}, true, false, F::None, 0},
        {{"EnableShowBanner"}, true, false, F::None, 0},
        {{"ADShowBanner", "DisableShowBanner"}, false, false, F::None, 0},
        {{"DisableShowBanner", "EnableShowBanner"}, true, false, F::None, 0},
        {{"ADShowNative"}, false, true, F::None, 0},
        {{"ADShowNative_IntervalTime"}, false, true, F::None, 0},
        {{"ADShowNative_IntervalNumber", "DestroyNativeAd"}, false, false, F::None, 0},
        {{"ADShowNative", "close native"}, false, false, F::None, 0},
        {{"ADShowNative", "close native", "ADShowNative"}, false, true, F::None, 0},
        {{"ADShowKaiPing"}, false, false, F::Splash, 1},
        {{"ADShowQuit"}, false, false, F::Quit, 1},
        {{"ADShowChaPing"}, false, false, F::Interstitial, 1},
        {{"ADShowKaiPing", "ADShowChaPing"}, false, false, F::Interstitial, 2},
        {{"ADShowChaPing", "close full screen"}, false, false, F::None, 1},
        {{"ADShowChaPing", "close full screen", "ADShowChaPing"}, false, false, F::Interstitial, 2},
        // Neither a reward video nor a call the activity refuses puts anything up.
        {{"ADShowReward|Reward", "ADShowBanner|Reward", "ADShowBannerX", "ADShowNativeAd"},
         false,
         false,
         F::None,
         0},
        {{"ADShowBanner", "ADShowNative", "ADShowQuit", "MoreExciting", "YinSiZhengCe"},
         true,
         true,
         F::Quit,
         1},
    };
    // Pacing has its own table; here every interstitial shows at the next tick.
    DesktopHostSettings unpaced;
    // Both waits must be zero: the load time so that one Tick(0) is enough, the gap so that a
    // second interstitial in the same case can follow at once.
    unpaced.interstitialLoadSeconds = 0;
    unpaced.interstitialGapSeconds = 0;
    for (const Case& c : cases) {
        DesktopHost host(unpaced);
        std::string played;
        for (const std::string& step : c.steps) {
            played += step + "; ";
            if (step == "close full screen") {
                host.CloseFullScreen();
            } else if (step == "close native") {
                host.CloseNative();
            } else if (const size_t bar = step.find('|'); bar != std::string::npos) {
                // The part before the bar is the method and the part after it the text, so
                // "ADShowBanner|Reward" becomes a banner call with a text, which is refused.
                host.CallVoid(step.substr(0, bar), step.substr(bar + 1));
            } else {
                // The result is ignored on purpose, as some rows contain calls that the host must
                // refuse.
                host.CallVoid(step);
            }
            // Adds no time, but an interstitial goes up during a tick, not inside its call.
            host.Tick(0);
        }
        const DesktopAdverts& shown = host.adverts();
        EXPECT_EQ(shown.banner, c.banner) << played;
        EXPECT_EQ(shown.native, c.native) << played;
        EXPECT_EQ(shown.fullScreen, c.fullScreen) << played;
        EXPECT_EQ(shown.fullScreenShown, c.fullScreenShown) << played;
    }
}

TEST_F(DesktopHostTest, ClearingTheCallRecordLeavesWhatIsOnScreen) {
    DesktopHostSettings unpaced;
    // The gap can keep its default here, because a first interstitial has no earlier one to wait
    // for.
    unpaced.interstitialLoadSeconds = 0;
    DesktopHost host(unpaced);
    ASSERT_TRUE(host.CallVoid("ADShowBanner").ok());
    ASSERT_TRUE(host.CallVoid("ADShowChaPing").ok());
    host.Tick(0);
    host.ClearCalls();
    EXPECT_TRUE(host.adverts().banner);
    EXPECT_EQ(host.adverts().fullScreen, FullScreenAdvert::Interstitial);
}

TEST_F(DesktopHostTest, BrokenClockNeverAnswersEarly) {
    DesktopHost host;
    ASSERT_TRUE(host.CallVoid("ADShowReward", "x").ok());
    // NaN fails every comparison and infinity would end any delay at once, so each needs its own
    // guard. A bad tick must count as no time at all, leaving the full second.
    for (double bad : {-5.0, std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        host.Tick(bad);
        EXPECT_THAT(host.TakeMessages(), IsEmpty()) << bad;
        EXPECT_DOUBLE_EQ(host.AdvertSecondsLeft(), 1.0) << bad;
    }
    DesktopHostSettings broken;
    // A delay that is not a number counts as none: the next tick answers, even one of zero
    // seconds, so the game is not left waiting.
    broken.rewardDelaySeconds = std::nan("");
    DesktopHost nanDelay(broken);
    ASSERT_TRUE(nanDelay.CallVoid("ADShowReward", "x").ok());
    nanDelay.Tick(0.0);
    EXPECT_THAT(nanDelay.TakeMessages(), ElementsAre(RewardAnswer("AdEmpty", "Reward")));
}

// Interstitials as an advert SDK paces them: each loads before it shows, requests meanwhile
// join it, and none shows within the gap after the last one.
TEST_F(DesktopHostTest, InterstitialsShowAfterLoadingOneAtATimeAndNotTooOften) {
    // The first request shows after about 2.5 seconds of loading. A request within the gap is
    // dropped, not postponed: with requests at 0, 10 and 40, the second advert comes at 40 + 2.5 =
    // 42.5, which is the load of the third request alone.
    struct Case {
        const char* label;
        std::vector<double> requests;  // real seconds
        std::vector<double> shown;     // when each went on screen
    };
    const Case cases[] = {
        {"one request", {0}, {2.5}},
        {"a capture: three blows and the popup", {0, 0.7, 1.0, 1.4}, {2.5}},
        {"again within the gap", {0, 20}, {2.5}},
        {"again after the gap", {0, 33}, {2.5, 35.5}},
        {"asked while the gap runs, then after it", {0, 10, 40}, {2.5, 42.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DesktopHost host;
        std::vector<double> shown;
        size_t next = 0, seen = 0;
        // Runs just over 60 simulated seconds, long enough for a wrongly postponed advert to turn
        // up.
        for (int tick = 0; tick <= 600; ++tick) {
            // Worked out from the tick number rather than summed, so rounding errors do not pile
            // up. The small tolerance below keeps a request from slipping to the next tick.
            const double now = tick * 0.1;
            while (next < c.requests.size() && c.requests[next] <= now + 1e-9) {
                ASSERT_TRUE(host.CallVoid("ADShowChaPing").ok());
                ++next;
            }
            host.Tick(0.1);
            // The list of shown adverts only grows during a case, so seen marks how far it has
            // been read and each advert is timed once, at the end of its tick.
            for (; seen < host.shown().size(); ++seen)
                if (host.shown()[seen] == "ADShowChaPing") shown.push_back(now + 0.1);
        }
        // Must stop the case on a mismatch, because the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(shown.size(), c.shown.size()) << ::testing::PrintToString(shown);
        // Times are known to one tick of 0.1, so the tolerance is a little more than that.
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], c.shown[i], 0.11);
        EXPECT_EQ(host.calls().size(), c.requests.size()) << "every request is still recorded";
    }
}

TEST_F(DesktopHostTest, TheConsentAnswerTurnsPersonalisedAdvertsOffAndOn) {
    DesktopHost host;
    EXPECT_FALSE(host.nonPersonalizedAds());
    // The consent travels as the text "true" or "false", and "true" means that adverts are not
    // personalised.
    ASSERT_TRUE(host.CallVoid("SetNonPersonalizedAds", "true").ok());
    EXPECT_TRUE(host.nonPersonalizedAds());
    ASSERT_TRUE(host.CallVoid("SetNonPersonalizedAds", "false").ok());
    EXPECT_FALSE(host.nonPersonalizedAds());
    // This call takes a text, as the reward call does, but must not start a reward video.
    EXPECT_FALSE(host.advertPlaying()) << "it is no video";
}

TEST(HostBridgeTest, PostFromManyThreadsLosesNothing) {
    DesktopHost host;
    // Every message carries its own number, t * 500 + i, from 0 to 3999. A repeat is caught by the
    // seen flags and a loss by the final count.
    constexpr int kThreads = 8, kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while threads start. host is shared by
        // reference, and the joins below keep it alive long enough.
        threads.emplace_back([&host, t] {
            for (int i = 0; i < kEach; ++i) {
                host.Post(HostMessage{"AdEmpty", "M", std::to_string(t * kEach + i)});
            }
        });
    }
    size_t taken = 0;
    std::vector<bool> seen(kThreads * kEach);
    // Runs on the main thread alone, so seen and taken need no lock; the host's queue is what the
    // threads share.
    auto drain = [&] {
        for (const auto& m : host.TakeMessages()) {
            const int id = std::stoi(m.argument);
            EXPECT_FALSE(seen[id]) << id;
            seen[id] = true;
            ++taken;
        }
    };
    while (taken < size_t(kThreads * kEach / 2)) drain();  // take while others still post
    // After the joins no thread can post any more, so a single last drain must find whatever is
    // left.
    for (auto& t : threads) t.join();
    drain();
    EXPECT_EQ(taken, size_t(kThreads * kEach));
}

}  // namespace
}  // namespace sh
