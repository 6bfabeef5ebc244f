// The advert facade: per-store rules, the reward and loop dialogs with their pause, the single
// published instance across scenes, the loading panel and what its start switches.
#include "AdsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace ads_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Store = AdEmpty::platformName;

// Gives each test a loaded facade and a desktop host. Host calls and log lines from the loading
// are cleared at the end of SetUp, so expectations see only what the test itself causes.
class AdFacadeTest : public AdsFixture {
protected:
    void SetUp() override {
        host = UseDesktopHost(Settings());
        facade = LoadFacade();
        // A failed load has to stop SetUp here, since the next line dereferences the facade.
        ASSERT_NE(facade, nullptr);
        root = facade->gameObject();
        host->ClearCalls();
        ClearLog();
    }
    // Virtual so that a derived fixture can change the host's behaviour. A reward answer takes 0.5
    // seconds here, which is why the tests run 0.3 seconds to find it pending and 0.6 to find it
    // delivered.
    virtual sh::DesktopHostSettings Settings() {
        sh::DesktopHostSettings settings;
        settings.rewardDelaySeconds = 0.5;
        return settings;
    }
    // The lookup has to reach inactive objects as well, because both dialogs start hidden.
    sh::GameObject* Dialog(const char* name) const {
        return root->Find(std::string("CustomCanvas/Panel/") + name);
    }
    // Starts a build list of scene files written in the scratch folder.
    void UseScenes(const std::vector<std::pair<std::string, sh::Json>>& scenes) {
        // The order given is the build order, and LoadNow takes an index into it: with Splash
        // first and Level second, LoadNow(1) opens Level.
        std::vector<sh::SceneInfo> list;
        for (const auto& [name, doc] : scenes)
            list.push_back(sh::SceneInfo{name, dir.Write("scenes/" + name + ".json", doc.dump())});
        engine.scenes().SetBuildList(list);
    }

    // Plain pointers that the fixture does not free. Once a test destroys root, neither root nor
    // facade may be used again.
    sh::DesktopHost* host = nullptr;
    AdEmpty* facade = nullptr;
    sh::GameObject* root = nullptr;
};

// Pins down the structure the other tests lean on: both dialogs with their No and Yes buttons, and
// accessors that return the same objects as a lookup by path.
TEST_F(AdFacadeTest, ThePieceHoldsBothDialogsHidden) {
    for (const char* name : {"LoopDialog", "RewardDialog"}) {
        sh::GameObject* dialog = Dialog(name);
        ASSERT_NE(dialog, nullptr) << name;
        EXPECT_FALSE(dialog->activeSelf()) << name;
        for (const char* button : {"Button_No", "Button_Yes"}) {
            sh::GameObject* b = dialog->Find(button);
            ASSERT_NE(b, nullptr) << name << "/" << button;
            EXPECT_NE(b->GetComponent<sh::Button>(), nullptr) << name << "/" << button;
        }
    }
    EXPECT_NE(facade->DialogText(), nullptr);
    EXPECT_EQ(facade->LoopDialog(), Dialog("LoopDialog"));
    EXPECT_EQ(facade->m_Canvas(), root->Find("CustomCanvas"));
    EXPECT_EQ(AdEmpty::Instance.Get(), facade);
    // Later tests load other scenes and expect this same facade to be there still, which rests on
    // this mark.
    EXPECT_TRUE(root->keepAcrossLoads());
}

TEST_F(AdFacadeTest, StartSetsAdTagAndSwitchesTheDebugLogOff) {
    // A fresh facade in a fresh run: before its start the tag is down and the log is on.
    engine.Destroy(root);
    // Gives the destruction a frame to take effect, so that the new facade becomes the instance
    // instead of removing itself as a second one.
    engine.RunFrames(1);
    // The log is switched on by hand, whatever the first facade left it at, so that the new one's
    // first lines are captured.
    engine.logger().SetEnabled(true);
    ClearLog();
    AdEmpty* fresh = sh::GameObject::Create(engine, "AdEmpty")->AddComponent<AdEmpty>();
    EXPECT_FALSE(fresh->AdTag);
    EXPECT_TRUE(engine.logger().enabled());
    // Both lines are present before a frame has run, so they come from adding the component; the
    // tag and the log switch change only in the frame that follows.
    EXPECT_THAT(GameLines(), ElementsAre("awake()...", "赋值自身instance"));
    engine.RunFrames(1);
    EXPECT_TRUE(fresh->AdTag);
    EXPECT_FALSE(engine.logger().enabled());
    ClearLog();
    sh::log::Info("after start");
    // Leaving out dropped lines makes an empty result mean that the switched-off log let nothing
    // through.
    EXPECT_THAT(engine.logger().CapturedTexts(/*includeDropped*/ false), IsEmpty());
}

// Runs each call under one store and compares both what the host was asked for and what was
// logged. An OPPO interstitial goes out as a native advert, and an optional native one reaches the
// host only under MI. The static interstitial call bypasses the OPPO conversion.
TEST_F(AdFacadeTest, StoreRulesDecideWhichAdvertIsAskedFor) {
    struct Case {
        const char* name;
        Store store;
        std::function<void(AdEmpty&)> call;
        // The whole list in order: an extra call fails the case, and an empty list means the host
        // must not be asked at all.
        std::vector<std::string> hostCalls;
        std::vector<std::string> lines;
    };
    const auto chaPing = [](AdEmpty& f) { f.ADShowChaPing(); };
    const auto nativeOptional = [](AdEmpty& f) { f.ADShowNative(false); };
    const auto nativeForced = [](AdEmpty& f) { f.ADShowNative(true); };
    // Without an argument the call acts like the forced one, as the OPPO case shows: the optional
    // form is refused there, this one goes through.
    const auto nativeDefault = [](AdEmpty& f) { f.ADShowNative(); };
    const char* oppoLine = "OPPO平台插屏自动转化为原生";
    const char* notMiLine = "非小米平台，原生已禁用";
    const std::vector<Case> cases = {
        {"OPPO interstitial becomes native",
         Store::OPPO,
         chaPing,
         {"ADShowNative"},
         {"ADShowNative", oppoLine}},
        {"MI interstitial", Store::MI, chaPing, {"ADShowChaPing"}, {"ADShowChaPing"}},
        {"VIVO interstitial", Store::VIVO, chaPing, {"ADShowChaPing"}, {"ADShowChaPing"}},
        {"MI optional native", Store::MI, nativeOptional, {"ADShowNative"}, {"ADShowNative"}},
        {"VIVO optional native", Store::VIVO, nativeOptional, {}, {notMiLine}},
        {"OPPO optional native", Store::OPPO, nativeOptional, {}, {notMiLine}},
        {"VIVO forced native", Store::VIVO, nativeForced, {"ADShowNative"}, {"ADShowNative"}},
        {"OPPO native by default", Store::OPPO, nativeDefault, {"ADShowNative"}, {"ADShowNative"}},
        {"static interstitial stays one in OPPO",
         Store::OPPO,
         [](AdEmpty& f) { AdEmpty::ADShowChaPing_Static(f.engine()); },
         {"ADShowChaPing"},
         {"ADShowChaPing"}},
        {"static native in VIVO",
         Store::VIVO,
         [](AdEmpty& f) { AdEmpty::ADShowNative_Static(f.engine()); },
         {"ADShowNative"},
         {"ADShowNative"}},
        {"reward raises AdTag",
         Store::VIVO,
         [](AdEmpty& f) { f.ADShowReward("Reward"); },
         {"ADShowReward:Reward"},
         {"ADShowReward:Reward"}},
    };
    for (const auto& c : cases) {
        // The platform is static and outlives a case, so each one sets its own store before
        // calling.
        AdEmpty::platform = c.store;
        host->ClearCalls();
        ClearLog();
        c.call(*facade);
        // Expectations rather than assertions, so one failing case still lets the rest of the
        // table run; the name tells which it was.
        EXPECT_THAT(host->calls(), ElementsAreArray(c.hostCalls)) << c.name;
        EXPECT_THAT(GameLines(), ElementsAreArray(c.lines)) << c.name;
    }
}

// An empty text skips the dialog: the video is requested at once and the clock keeps running at 1.
// The action does not run on the request but on the host's answer, 0.5 seconds later.
TEST_F(AdFacadeTest, RewardPanelWithoutTextAsksAtOnceWithoutPausing) {
    Counter reward;
    facade->ShowRewardPanel("", reward.Action());
    EXPECT_FALSE(Dialog("RewardDialog")->activeSelf());
    EXPECT_FLOAT_EQ(sh::Time::timeScale(engine), 1.f);
    EXPECT_THAT(host->calls(), ElementsAre("ADShowReward:Reward"));
    EXPECT_EQ(reward.runs, 0);
    engine.RunFor(0.6);
    EXPECT_EQ(reward.runs, 1);
}

// Refusing the video closes the dialog and asks for an interstitial, which the store rule turns
// into a native advert under OPPO. The action stays pending, so a video requested directly
// afterwards still pays it.
TEST_F(AdFacadeTest, RewardDialogNoAsksForAnInterstitialAndKeepsTheReward) {
    for (Store store : {Store::VIVO, Store::OPPO}) {
        AdEmpty::platform = store;
        host->ClearCalls();
        Counter reward;
        facade->ShowRewardPanel("看视频拿提示", reward.Action());
        EXPECT_TRUE(Dialog("RewardDialog")->activeSelf());
        EXPECT_EQ(facade->DialogText()->text, "看视频拿提示");
        // With an action given, opening the dialog asks for nothing; the request waits for a
        // button.
        EXPECT_THAT(host->calls(), IsEmpty());

        Press(Dialog("RewardDialog"), "Button_No");
        EXPECT_FALSE(Dialog("RewardDialog")->activeSelf());
        EXPECT_THAT(host->calls(),
                    ElementsAre(store == Store::OPPO ? "ADShowNative" : "ADShowChaPing"));
        EXPECT_FLOAT_EQ(sh::Time::timeScale(engine), 1.f);

        // Whichever later video succeeds pays it.
        facade->ADShowReward("Reward");
        engine.RunFor(0.6);
        EXPECT_EQ(reward.runs, 1);
    }
}

// Follows one reward through its whole course: Yes hides the dialog, sets the time scale to 0 and
// requests the video, then the host's answer restores the scale to 1 and runs the action.
TEST_F(AdFacadeTest, RewardDialogYesPausesUntilTheResultThenPaysOnce) {
    Counter reward;
    facade->ShowRewardPanel("看视频拿提示", reward.Action());
    Press(Dialog("RewardDialog"), "Button_Yes");
    EXPECT_FALSE(Dialog("RewardDialog")->activeSelf());
    EXPECT_FLOAT_EQ(sh::Time::timeScale(engine), 0.f);
    EXPECT_THAT(host->calls(), ElementsAre("ADShowReward:Reward"));

    // The host answers in real time while the game stands still.
    engine.RunFor(0.3);
    // At 0.3 of the 0.5 seconds the answer is still out, so the game stands and nothing is paid;
    // the next 0.3 seconds carry it past.
    EXPECT_FLOAT_EQ(sh::Time::timeScale(engine), 0.f);
    EXPECT_EQ(reward.runs, 0);
    engine.RunFor(0.3);
    EXPECT_FLOAT_EQ(sh::Time::timeScale(engine), 1.f);
    EXPECT_EQ(reward.runs, 1);

    // A second successful video finds no action left, so the count stays at 1.
    facade->ADShowReward("Reward");
    engine.RunFor(0.6);
    EXPECT_EQ(reward.runs, 1);
}

// Given a text but no action, the panel shows the text and requests the video without waiting for
// a button or stopping time. It also discards an action left by an earlier caller, so this video
// cannot pay for something else.
TEST_F(AdFacadeTest, RewardPanelWithTextOnlyAsksAtOnceAndPaysNothing) {
    Counter earlier;
    facade->onReward = earlier.Action();
    facade->ShowRewardPanel("看视频");
    EXPECT_TRUE(Dialog("RewardDialog")->activeSelf());
    EXPECT_EQ(facade->DialogText()->text, "看视频");
    EXPECT_THAT(host->calls(), ElementsAre("ADShowReward:Reward"));
    EXPECT_FLOAT_EQ(sh::Time::timeScale(engine), 1.f);
    engine.RunFor(0.6);
    EXPECT_EQ(earlier.runs, 0);
    // Being empty is a stronger check than not having run: a later video could not pay the old
    // action either.
    EXPECT_FALSE(facade->onReward);
}

// The host's messages name a method and may carry a text; these two take none.
TEST_F(AdFacadeTest, HostMessagesReachTheMethodsThatTakeNoText) {
    const sh::Json empty = {{"objects", sh::Json::array()}};
    UseScenes({{"Splash", empty}, {"Level", empty}});
    // Level is loaded because the loop dialog does not open in the first scene of the list.
    engine.scenes().LoadNow(1);
    ASSERT_EQ(AdEmpty::Instance.Get(), facade);
    // Lowered first, since the facade's own start raises the tag and would hide a lost message.
    facade->AdTag = false;
    host->Post(sh::HostMessage{"AdEmpty", "SetAdTagToTrue", ""});
    host->Post(sh::HostMessage{"AdEmpty", "ShowLoopDialog", "ignored"});
    ClearLog();
    // Posted messages are taken up while frames run, so the effects are checked only after these.
    engine.RunFrames(2);
    EXPECT_TRUE(facade->AdTag);
    EXPECT_TRUE(Dialog("LoopDialog")->activeSelf());
    // Dropped lines are included, because the log may be switched off and a delivery complaint
    // would otherwise go unseen.
    for (const std::string& line : engine.logger().CapturedTexts(true))
        EXPECT_EQ(line.find("no component"), std::string::npos) << line;
}

// Goes through the loop dialog in both scenes: in scene 0 the call does nothing, in scene 1 it
// asks for a native advert and opens the dialog. Yes then pauses for a video that pays nothing,
// and No asks for an interstitial.
TEST_F(AdFacadeTest, LoopDialogStaysAwayFromTheSplashAndItsVideoPaysNothing) {
    // Found through reflection, which also proves that the method is registered as taking no
    // argument.
    const sh::MethodInfo* showLoop = facade->Type().FindMethod("ShowLoopDialog", sh::ArgKind::None);
    ASSERT_NE(showLoop, nullptr);
    const sh::Json empty = {{"objects", sh::Json::array()}};
    UseScenes({{"Splash", empty}, {"Level", empty}});

    engine.scenes().LoadNow(0);
    sh::CallMethod(*facade, *showLoop, {});
    EXPECT_THAT(host->calls(), IsEmpty());
    EXPECT_FALSE(Dialog("LoopDialog")->activeSelf());

    engine.scenes().LoadNow(1);
    ASSERT_EQ(AdEmpty::Instance.Get(), facade);
    sh::CallMethod(*facade, *showLoop, {});
    // Forced: even a VIVO build gets the native advert here.
    EXPECT_THAT(host->calls(), ElementsAre("ADShowNative"));
    EXPECT_TRUE(Dialog("LoopDialog")->activeSelf());

    Counter earlier;
    // Stands for a reward still pending from elsewhere, which the loop dialog's video must not
    // pay.
    facade->onReward = earlier.Action();
    host->ClearCalls();
    Press(Dialog("LoopDialog"), "Button_Yes");
    EXPECT_FALSE(Dialog("LoopDialog")->activeSelf());
    EXPECT_FLOAT_EQ(sh::Time::timeScale(engine), 0.f);
    EXPECT_THAT(host->calls(), ElementsAre("ADShowReward:Reward"));
    // Runs past the 0.5 second answer, so the zero count below means the answer came and paid
    // nothing, not that it was still awaited.
    engine.RunFor(0.6);
    EXPECT_EQ(earlier.runs, 0);
    EXPECT_FLOAT_EQ(sh::Time::timeScale(engine), 1.f);

    sh::CallMethod(*facade, *showLoop, {});
    // Cleared after the dialog opens, because opening it asks for a native advert; what remains is
    // the call made by the press.
    host->ClearCalls();
    Press(Dialog("LoopDialog"), "Button_No");
    EXPECT_FALSE(Dialog("LoopDialog")->activeSelf());
    EXPECT_THAT(host->calls(), ElementsAre("ADShowChaPing"));
}

// Loads a scene that carries a facade of its own while the first one lives on. The newcomer has to
// go without touching the shared platform value or the published instance.
TEST_F(AdFacadeTest, AFacadeInALaterSceneRemovesItselfAndSkipsDetection) {
    AdEmpty::platform = Store::MI;
    // The host's name differs from the platform set above on purpose: if the second facade ran its
    // detection, MI would not survive.
    host->settings().platformName = "OPPO";
    const sh::Json withFacade = {{"objects", sh::Json::array({sh::Json{{"piece", "AdFacade"}}})}};
    UseScenes({{"Splash", withFacade}, {"Level", withFacade}});
    engine.logger().SetEnabled(true);
    ClearLog();

    engine.scenes().LoadNow(1);
    engine.RunFrames(1);
    EXPECT_EQ(AdEmpty::Instance.Get(), facade);
    EXPECT_EQ(AdEmpty::platform, Store::MI);
    // The second line reports the facade destroying itself, where a first facade logs that it has
    // assigned the instance.
    EXPECT_THAT(GameLines(), ElementsAre("awake()...", "销毁自身"));
    int facades = 0;
    for (const auto& r : engine.roots()) facades += r->GetComponent<AdEmpty>() ? 1 : 0;
    EXPECT_EQ(facades, 1);

    // The survivor's dialogs still answer.
    Counter reward;
    facade->ShowRewardPanel("还在", reward.Action());
    EXPECT_TRUE(Dialog("RewardDialog")->activeSelf());
    Press(Dialog("RewardDialog"), "Button_Yes");
    engine.RunFor(0.6);
    EXPECT_EQ(reward.runs, 1);
}

// Calling Input shows the given object and hides it two seconds later by the real clock. With the
// time scale at 0 throughout, the panel is still up at 1.9 seconds and gone by 2.1, so a wait in
// scaled time would fail.
TEST_F(AdFacadeTest, LoadingPanelHidesAfterTwoRealSecondsEvenWhilePaused) {
    sh::GameObject* panel = sh::GameObject::Create(engine, "LoadingPanel");
    panel->SetActive(false);
    sh::Time::SetTimeScale(engine, 0);
    const sh::MethodInfo* input = facade->Type().FindMethod("Input", sh::ArgKind::Object);
    ASSERT_NE(input, nullptr);
    sh::CallMethod(*facade, *input, sh::Ref<sh::GameObject>(panel));
    EXPECT_TRUE(panel->activeSelf());
    engine.RunFor(1.9);
    EXPECT_TRUE(panel->activeSelf());
    engine.RunFor(0.2);
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace ads_test

namespace ads_test {
namespace {

using SplashSceneTest = AdsFixture;

// Loads the first scene of the game's own build list instead of scratch files, so it checks that
// this scene really carries the facade.
TEST_F(SplashSceneTest, TheFirstSceneBringsTheFacadeThatOutlivesIt) {
    UseDesktopHost();
    ASSERT_TRUE(engine.scenes().LoadBuildList());
    // Other load problems are let pass here; only one that mentions the facade's piece fails the
    // test.
    for (const auto& problem : engine.scenes().LoadNow(0))
        EXPECT_EQ(problem.Format().find("AdFacade"), std::string::npos) << problem.Format();
    AdEmpty* facade = AdEmpty::Instance.Get();
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(facade->name(), "AdEmpty");  // where the host addresses its answers
    // Clears away what belongs to the scene, which must leave the facade and its published
    // instance in place.
    engine.DestroySceneObjects();
    EXPECT_EQ(AdEmpty::Instance.Get(), facade);
}

}  // namespace
}  // namespace ads_test
