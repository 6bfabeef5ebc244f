// The wire contract with the host activity: which host method each advert operation calls and
// what it logs, failures that must vanish, store detection, the video result and plat.
#include "AdsFixture.h"
#include "ads/AdvertisingSystem.h"
#include "ads/plat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace ads_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Store = AdEmpty::platformName;

using HostContractTest = AdsFixture;

// Checks both directions of the traffic between the adverts and the host activity. Outward, one
// table of operations runs against a working host and then against hosts that fail, comparing log
// lines and recorded calls. Inward, results reach ReceiveRewardFromAndroid either directly or as
// posted messages that the pump delivers during a frame, and they run the end listeners and
// perhaps pay the pending reward. The detected store is static and outlives each facade, so the
// cases that depend on it set it first, install the host next and only then create the facade.
struct OperationCase {
    const char* name;
    std::function<void(AdEmpty&)> call;
    std::optional<std::string> logLine;  // nullopt: the operation writes none
    std::string hostCall;                // as the desktop activity records it
};

// Built once and shared by two tests. The log line and the host call are separate columns because
// they can differ: closing the native advert logs CloseNativeAd but calls DestroyNativeAd. An
// argument follows the method name after a colon, and the consent flag travels as the text "true"
// or "false".
const std::vector<OperationCase>& Operations() {
    static const std::vector<OperationCase> cases = {
        {"KaiPing", [](AdEmpty& f) { AdvertisingSystem::ADShowKaiPing(f.engine()); },
         "ADShowKaiPing", "ADShowKaiPing"},
        {"Banner", [](AdEmpty& f) { AdvertisingSystem::ADShowBanner(f.engine()); }, "ADShowBanner",
         "ADShowBanner"},
        {"Reward", [](AdEmpty& f) { AdvertisingSystem::ADShowReward(f.engine(), "Reward"); },
         "ADShowReward:Reward", "ADShowReward:Reward"},
        {"chest reward",
         [](AdEmpty& f) { AdvertisingSystem::ADShowReward(f.engine(), "宝箱激励"); },
         "ADShowReward:宝箱激励", "ADShowReward:宝箱激励"},
        {"Native", [](AdEmpty& f) { AdvertisingSystem::ADShowNative(f.engine()); }, "ADShowNative",
         "ADShowNative"},
        {"Native by time",
         [](AdEmpty& f) { AdvertisingSystem::ADShowNative_IntervalTime(f.engine()); },
         "ADShowNative_IntervalTime", "ADShowNative_IntervalTime"},
        {"Native by count",
         [](AdEmpty& f) { AdvertisingSystem::ADShowNative_IntervalNumber(f.engine()); },
         "ADShowNative_IntervalNumber", "ADShowNative_IntervalNumber"},
        {"ChaPing", [](AdEmpty& f) { AdvertisingSystem::ADShowChaPing(f.engine()); },
         "ADShowChaPing", "ADShowChaPing"},
        {"Quit writes no line", [](AdEmpty& f) { AdvertisingSystem::ADShowQuit(f.engine()); },
         std::nullopt, "ADShowQuit"},
        {"MoreExciting has the host's name",
         [](AdEmpty& f) { AdvertisingSystem::ADShowMoreExciting(f.engine()); },
         "ADShowMoreExciting", "MoreExciting"},
        {"MobileType", [](AdEmpty& f) { AdvertisingSystem::ADShowMobileType(f.engine()); },
         "ADShowMobileType", "ADShowMobileType"},
        {"privacy page", [](AdEmpty& f) { AdvertisingSystem::YinSiZhengCe(f.engine()); },
         "YinSiZhengCe", "YinSiZhengCe"},
        {"consent declined",
         [](AdEmpty& f) { AdvertisingSystem::SetNonPersonalizedAds(f.engine(), true); },
         "SetNonPersonalizedAds:true", "SetNonPersonalizedAds:true"},
        {"consent given",
         [](AdEmpty& f) { AdvertisingSystem::SetNonPersonalizedAds(f.engine(), false); },
         "SetNonPersonalizedAds:false", "SetNonPersonalizedAds:false"},
        {"banner off", [](AdEmpty& f) { f.Btn_DisableShowBanner(); }, "DisableShowBanner",
         "DisableShowBanner"},
        {"banner on", [](AdEmpty& f) { f.Btn_EnableShowBanner(); }, "EnableShowBanner",
         "EnableShowBanner"},
        {"close native", [](AdEmpty& f) { f.Btn_CloseNativeAd(); }, "CloseNativeAd",
         "DestroyNativeAd"},
    };
    return cases;
}

// Makes a bare facade without running a frame, where LoadFacade builds it from its piece and runs
// one. The engine's object owns the component, so callers must not delete the pointer.
AdEmpty* MakeFacade(sh::Engine& engine) {
    return sh::GameObject::Create(engine, "AdEmpty")->AddComponent<AdEmpty>();
}

TEST_F(HostContractTest, EachOperationLogsItsLineAndCallsItsHostMethod) {
    sh::DesktopHost* host = UseDesktopHost();
    AdEmpty* facade = MakeFacade(engine);
    for (const auto& c : Operations()) {
        // Log and calls are emptied for each operation, so ElementsAre also proves that nothing
        // extra was written or called.
        ClearLog();
        host->ClearCalls();
        c.call(*facade);
        if (c.logLine) {
            EXPECT_THAT(GameLines(), ElementsAre(*c.logLine)) << c.name;
        } else {
            EXPECT_THAT(GameLines(), IsEmpty()) << c.name;
        }
        // The desktop activity refuses names outside the contract, so a recorded call is one
        // the phone would take too.
        EXPECT_THAT(host->calls(), ElementsAre(c.hostCall)) << c.name;
    }
}

TEST_F(HostContractTest, AFailingHostIsSilentAndChangesNothing) {
    AdEmpty* facade = MakeFacade(engine);
    // The order matters: an installed bridge stays until the next one replaces it, so the case
    // without a bridge can only come first.
    const std::vector<std::pair<const char*, std::function<void()>>> hosts = {
        {"no bridge installed", [] {}},
        {"the none backend", [this] { UseNoneHost(); }},
        {"an activity lacking every method",
         [this] {
             ScriptedHost* host = UseScriptedHost();
             for (const auto& c : Operations()) {
                 // missingMethods holds bare names, so the argument is cut off:
                 // "ADShowReward:Reward" becomes "ADShowReward". Without a colon, find returns
                 // npos and substr keeps the whole name.
                 const std::string method = c.hostCall.substr(0, c.hostCall.find(':'));
                 host->missingMethods.insert(method);
             }
         }},
    };
    for (const auto& [hostName, install] : hosts) {
        install();
        // A scale of 0.5 reveals a change in either direction: pausing would leave 0 and resuming
        // would leave 1.
        sh::Time::SetTimeScale(engine, 0.5f);
        for (const auto& c : Operations()) {
            ClearLog();
            EXPECT_NO_THROW(c.call(*facade)) << hostName << ": " << c.name;
            std::vector<std::string> expected;
            if (c.logLine) expected.push_back(*c.logLine);
            // Only the operation's own line: the failure itself leaves no trace.
            std::vector<std::string> all;
            // Takes lines from all channels, not just the game's, so an engine warning about the
            // failed call would show up too.
            for (const auto& line : engine.logger().Captured()) all.push_back(line.text);
            EXPECT_THAT(all, ElementsAreArray(expected)) << hostName << ": " << c.name;
        }
        EXPECT_FLOAT_EQ(sh::Time::timeScale(engine), 0.5f) << hostName;
        EXPECT_FALSE(facade->AdTag) << hostName;
    }
}

TEST_F(HostContractTest, StoreDetectionComparesTheExactNames) {
    struct Case {
        Store before;
        std::optional<std::string> reported;
        Store after;
    };
    // The comparison minds case and does not trim: "oppo" and " MI" change nothing. Where a name
    // is recognised, the value before differs from the value after, so a detection that did
    // nothing cannot pass.
    const std::vector<Case> cases = {
        {Store::VIVO, "OPPO", Store::OPPO},
        {Store::VIVO, "MI", Store::MI},
        {Store::MI, "VIVO", Store::VIVO},
        {Store::VIVO, "oppo", Store::VIVO},
        {Store::VIVO, "Oppo", Store::VIVO},
        {Store::VIVO, " MI", Store::VIVO},
        {Store::VIVO, std::nullopt, Store::VIVO},
        // Unrecognised or missing leaves whatever was there.
        {Store::MI, std::nullopt, Store::MI},
        {Store::OPPO, "HUAWEI", Store::OPPO},
    };
    for (const auto& c : cases) {
        const std::string label = c.reported.value_or("<no field>");
        AdEmpty::platform = c.before;
        sh::DesktopHostSettings settings;
        settings.platformName = c.reported;
        UseDesktopHost(settings);
        // Detection happens while the component is added, as no frame runs before the checks. The
        // host with the reported name therefore has to be installed already.
        AdEmpty* facade = MakeFacade(engine);
        EXPECT_EQ(AdEmpty::platform, c.after) << label;
        EXPECT_EQ(facade->CurrentPlatform(), c.after) << label;
        // A frame is run to complete the destruction, because the next case needs Instance to be
        // empty before it makes its own facade.
        engine.Destroy(facade->gameObject());
        engine.RunFrames(1);
        ASSERT_FALSE(AdEmpty::Instance) << label;
    }
}

// ---- the video result ---------------------------------------------------------------------

TEST_F(HostContractTest, ResultTextsPayOnlyAnExactReward) {
    struct Case {
        const char* name;
        std::vector<std::string> results;
        bool pending;
        int paid;
        bool stillPending;
    };
    // Payment clears the pending action, which is why a second "Reward" pays nothing. A failure
    // leaves it in place, so "fail" followed by "Reward" still pays once.
    const std::vector<Case> cases = {
        {"Reward pays once and clears", {"Reward"}, true, 1, false},
        {"Reward twice pays once", {"Reward", "Reward"}, true, 1, false},
        {"fail", {"fail"}, true, 0, true},
        {"fail anywhere in the text", {"Reward_fail"}, true, 0, true},
        {"lower case", {"reward"}, true, 0, true},
        {"any other text", {"Rewarded"}, true, 0, true},
        {"nothing pending", {"Reward"}, false, 0, false},
        {"a failure keeps it for the next success", {"fail", "Reward"}, true, 1, false},
    };
    AdEmpty* facade = MakeFacade(engine);
    std::vector<std::string> order;
    // Both listeners stay for all cases and have to run in the order they were added, once per
    // result, whether or not it pays.
    facade->RewardVideoEndCallback.Add(
        sh::Callback(std::function<void()>([&order] { order.push_back("first"); })));
    facade->RewardVideoEndCallback.Add(
        sh::Callback(std::function<void()>([&order] { order.push_back("second"); })));
    for (const auto& c : cases) {
        Counter reward;
        // The action points at this pass's counter, which dies at the end of the pass. An action
        // left pending is replaced here before another result is delivered, so it never runs on a
        // dead counter.
        facade->onReward = c.pending ? reward.Action() : sh::Callback();
        order.clear();
        std::vector<std::string> expectedOrder;
        for (const auto& text : c.results) {
            // Stops time before each result, since even a failed video has to set the scale back
            // to 1.
            sh::Time::SetTimeScale(engine, 0);
            facade->ReceiveRewardFromAndroid(text);
            EXPECT_FLOAT_EQ(sh::Time::timeScale(engine), 1.f) << c.name << " / " << text;
            expectedOrder.insert(expectedOrder.end(), {"first", "second"});
        }
        EXPECT_EQ(reward.runs, c.paid) << c.name;
        EXPECT_EQ(bool(facade->onReward), c.stillPending) << c.name;
        EXPECT_EQ(order, expectedOrder) << c.name;
    }
}

TEST_F(HostContractTest, AFailedVideoLeavesTheRewardForALaterSuccessfulOne) {
    sh::DesktopHostSettings settings;
    settings.rewardAnswer = "fail";
    settings.rewardDelaySeconds = 0.5;
    sh::DesktopHost* host = UseDesktopHost(settings);
    AdEmpty* facade = LoadFacade();
    ASSERT_NE(facade, nullptr);

    Counter reward;
    facade->ShowRewardPanel("", reward.Action());
    // The answer is due after 0.5 s, so 0.6 s is enough to receive it.
    engine.RunFor(0.6);
    EXPECT_EQ(reward.runs, 0);
    EXPECT_TRUE(facade->onReward);

    // A later request that brings no action of its own is answered with success.
    host->settings().rewardAnswer = "Reward";
    // This request carries no action, so a payment can only come from the one the failed video
    // left behind.
    facade->ADShowReward("Reward");
    engine.RunFor(0.6);
    EXPECT_EQ(reward.runs, 1);
    EXPECT_FALSE(facade->onReward);
}

TEST_F(HostContractTest, ThePumpDeliversEachMessageOnceAndReportsAStrayOne) {
    UseDesktopHost();
    AdEmpty* facade = LoadFacade();
    ASSERT_NE(facade, nullptr);
    int ends = 0;
    facade->RewardVideoEndCallback.Add(sh::Callback(std::function<void()>([&ends] { ++ends; })));

    // A second bridge replaces the first; it must not bring a second pump along.
    sh::DesktopHost* newer = UseDesktopHost();
    // "fail" still runs the end listeners, so the counter records the delivery without any reward
    // being involved. The second message names an object that does not exist: it is counted as
    // pumped, but ends as one log line with that name.
    newer->Post(sh::HostMessage{"AdEmpty", "ReceiveRewardFromAndroid", "fail"});
    newer->Post(sh::HostMessage{"Nobody", "ReceiveRewardFromAndroid", "Reward"});
    ClearLog();
    // The second frame would reveal a message that was delivered but not removed from the queue,
    // and a second pump would have its chance to deliver as well.
    engine.RunFrames(2);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(engine.Get<sh::HostPump>()->messagesPumped(), 2u);
    EXPECT_THAT(engine.logger().CapturedTexts(), ElementsAre(HasSubstr("'Nobody'")));
}

// ---- plat ---------------------------------------------------------------------------------

TEST_F(HostContractTest, PlatShowsItsObjectInOppoBuildsOnly) {
    struct Case {
        std::optional<std::string> reported;
        bool staysActive;
    };
    const std::vector<Case> cases = {
        {"OPPO", true}, {"MI", false}, {"VIVO", false}, {"oppo", false}, {std::nullopt, false},
    };
    for (const auto& c : cases) {
        const std::string label = c.reported.value_or("<no field>");
        // Without this reset the first case's store would carry over. Neither "oppo" nor a missing
        // field changes the value, so those cases could inherit a match and keep the object
        // active.
        AdEmpty::platform = Store::VIVO;
        sh::DesktopHostSettings settings;
        settings.platformName = c.reported;
        UseDesktopHost(settings);
        // The facade has to exist before the marked object starts, because creating it is what
        // detects the store that plat depends on.
        AdEmpty* facade = LoadFacade();
        ASSERT_NE(facade, nullptr);
        ClearLog();
        sh::GameObject* marked = sh::GameObject::Create(engine, "OppoOnly");
        plat* p = marked->AddComponent<plat>();
        // The component acts within this frame: it either leaves its object active without a word
        // or hides it and writes one line. In both cases ownObject ends up pointing at the object
        // it sits on.
        engine.RunFrames(1);
        EXPECT_EQ(marked->activeSelf(), c.staysActive) << label;
        EXPECT_EQ(p->ownObject.Get(), marked) << label;
        if (c.staysActive) {
            EXPECT_THAT(GameLines(), IsEmpty()) << label;
        } else {
            EXPECT_THAT(GameLines(), ElementsAre("成功设置")) << label;
        }
        // Both objects go before the next case, so its facade and its log start without leftovers.
        engine.Destroy(marked);
        engine.Destroy(facade->gameObject());
        engine.RunFrames(1);
    }
}

}  // namespace
}  // namespace ads_test
