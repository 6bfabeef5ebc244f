// The chest module: the host's advert switch, the gates (advert switch, show once, cool-down),
// the panel chosen by orientation, delayed showing and hiding, and the bare module.
#include "ChestFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ads_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Adds a desktop host to the chest fixture, with helpers that read and reset the visibility of the
// two panels.
class AdModuleManagerTest : public ChestFixture {
protected:
    void SetUp() override { host = UseDesktopHost(); }
    bool Shown(ChestPanel* panel) const { return panel->gameObject()->activeSelf(); }
    // Switches the panels off directly instead of calling the module, so a test can hide them
    // without going through HideChestPanel and its wait.
    void HideAll() {
        panelH->gameObject()->SetActive(false);
        panelV->gameObject()->SetActive(false);
    }

    sh::DesktopHost* host = nullptr;
};

// Starts one module per case with a given scene value for EnableAD. A readable host value replaces
// it; an unreadable one logs an exception and leaves it as it was.
TEST_F(AdModuleManagerTest, StartReadsTheHostsAdvertSwitch) {
    struct Case {
        const char* name;
        sh::RuntimePlatform platform;
        std::optional<bool> hostValue;  // nullopt: the activity lacks the field
        bool sceneValue;
        bool want;
        std::vector<std::string> lines;
        bool exception;
    };
    const std::vector<Case> cases = {
        {"read true",
         sh::RuntimePlatform::Android,
         true,
         false,
         true,
         {"获取 EnableAD:True", "EnableAD : True"},
         false},
        {"read false",
         sh::RuntimePlatform::LinuxPlayer,
         false,
         true,
         false,
         {"获取 EnableAD:False", "EnableAD : False"},
         false},
        {"unreadable keeps the old value",
         sh::RuntimePlatform::Android,
         std::nullopt,
         true,
         true,
         {"EnableAD : True"},
         true},
        {"the Windows editor does not ask",
         sh::RuntimePlatform::WindowsEditor,
         true,
         false,
         false,
         {"EnableAD : False"},
         false},
    };
    for (const auto& c : cases) {
        // Platform and host are put in place before the scene is added, because the module
        // consults both when it starts.
        app->platform = c.platform;
        ScriptedHost* scripted = UseScriptedHost();
        scripted->enableAd = c.hostValue;
        ClearLog();
        auto roots = AddScene(ChestScene({{"EnableAD", c.sceneValue}}));
        auto* m = roots[0]->GetComponent<AdModuleManager>();
        engine.RunFrames(1);
        EXPECT_EQ(m->EnableAD, c.want) << c.name;
        std::vector<std::string> lines;
        for (const auto& line : engine.logger().Captured())
            if (line.channel == sh::LogChannel::Game && line.level == sh::LogLevel::Info)
                lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_THAT(ExceptionLines(), SizeIs(c.exception ? 1 : 0)) << c.name;
        // The final value alone cannot show whether the host was consulted, so the reads it
        // recorded are checked: there must be none in the Windows editor.
        const bool asked = !scripted->reads.empty();
        EXPECT_EQ(asked, c.platform != sh::RuntimePlatform::WindowsEditor) << c.name;
        // The module has to be gone before the next case, or that case's module would remove
        // itself as a second one.
        engine.Destroy(roots[0]);
        engine.RunFrames(1);
    }
}

// Showing the panel once sets a flag in the store, and from then on both the immediate and the
// delayed show are refused. Deleting the key opens the gate again, so the module keeps no second
// record of its own.
TEST_F(AdModuleManagerTest, ShowOnceIsRememberedInTheStoreAcrossRuns) {
    Build({{"showChestOnlyOnce", true}});
    // Taken before the showing: a dirty store whose generation has not moved holds the flag in
    // memory only.
    const uint64_t savedGeneration = store.generation();
    module->ShowChestPanel();
    EXPECT_TRUE(Shown(panelH));
    EXPECT_EQ(store.GetInt(AdModuleManager::kShownKey, 0), 1);
    // Left in memory for the store's own save when the game pauses or quits.
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.generation(), savedGeneration);
    HideAll();
    ClearLog();
    module->ShowChestPanel();
    module->ShowChestPanel(0.5f);
    // Runs well past the 0.5 second delay, so a panel that was merely late would be caught.
    engine.RunFor(1);
    EXPECT_FALSE(Shown(panelH));
    EXPECT_THAT(engine.logger().Captured(), IsEmpty());  // dropped without a word

    // The next run, after the quit's save, reads the flag back.
    ASSERT_TRUE(store.SaveIfDirty());
    // A second store on the same directory stands in for the next run, as it can know only what
    // was saved.
    sh::PrefsStore nextRun(store.dataDir());
    nextRun.Load();
    EXPECT_EQ(nextRun.GetInt(AdModuleManager::kShownKey, 0), 1);

    store.DeleteKey(AdModuleManager::kShownKey);
    module->ShowChestPanel();
    EXPECT_TRUE(Shown(panelH));
}

// Showing the panel sets the timer to 300 seconds, and it runs down only while the game does. The
// frames are counted so that a little is left before the pause and used up after it.
TEST_F(AdModuleManagerTest, TheCoolDownCountsUnpausedPhysicsTimeOnly) {
    Build({{"showChestHaveCD", true}});
    module->ShowChestPanel();
    ASSERT_TRUE(Shown(panelH));
    EXPECT_FLOAT_EQ(module->chestCDTimer, 300.f);
    HideAll();

    // 0.08 s frames take four physics steps each: 299 s of play.
    for (int i = 0; i < 3737; ++i) engine.Frame(0.08);
    module->ShowChestPanel();
    EXPECT_FALSE(Shown(panelH));

    sh::Time::SetTimeScale(engine, 0);
    // 3737 frames of 0.08 seconds make 298.96, so about 1.04 of the 300 seconds remain.
    const float left = module->chestCDTimer;
    EXPECT_GT(left, 0.5f);
    // These frames amount to 160 seconds, far more than the remainder, yet at time scale 0 they
    // must take nothing off it.
    for (int i = 0; i < 2000; ++i) engine.Frame(0.08);
    EXPECT_FLOAT_EQ(module->chestCDTimer, left);
    module->ShowChestPanel();
    EXPECT_FALSE(Shown(panelH));

    sh::Time::SetTimeScale(engine, 1);
    // 25 frames add 2 seconds, enough to use up the remaining 1.04.
    for (int i = 0; i < 25; ++i) engine.Frame(0.08);
    module->ShowChestPanel();
    EXPECT_TRUE(Shown(panelH));
    // The new showing starts the cool-down over from its full length.
    EXPECT_FLOAT_EQ(module->chestCDTimer, 300.f);
}

TEST_F(AdModuleManagerTest, TheAdvertSwitchGatesAndTakesTextFromTheHost) {
    // Set before Build, because the module takes its switch from the host as it starts.
    host->settings().enableAd = false;
    Build({{"activeByEnableAD", true}});
    ASSERT_FALSE(module->EnableAD);
    module->ShowChestPanel();
    EXPECT_FALSE(Shown(panelH));

    // Only the word true, in any mix of capitals, switches adverts on. Texts such as "1", "yes" or
    // " true" with its leading space switch them off, with no trimming and no other spellings.
    const std::vector<std::pair<std::string, bool>> texts = {
        {"TRUE", true}, {"True", true}, {"true", true},   {"tRuE", true},   {"1", false},
        {"yes", false}, {"", false},    {" true", false}, {"false", false},
    };
    const sh::MethodInfo* set = module->Type().FindMethod("SetEnableAD", sh::ArgKind::String);
    ASSERT_NE(set, nullptr);
    for (const auto& [text, want] : texts) {
        // As the host would send it.
        engine.SendMessage("ChestModule", "SetEnableAD", text);
        EXPECT_EQ(module->EnableAD, want) << '"' << text << '"';
    }
    module->SetEnableAD("TRUE");
    module->ShowChestPanel();
    EXPECT_TRUE(Shown(panelH));
}

// The gates are consulted when the delayed show is called, not when its wait ends. Both calls are
// made while the switch is on, so turning it off afterwards stops neither, and the second wait
// does not replace the first.
TEST_F(AdModuleManagerTest, ADelayedShowChecksTheGatesOnlyBeforeItsWait) {
    Build({{"activeByEnableAD", true}, {"EnableAD", true}});
    module->ShowChestPanel(0.5f);
    engine.RunFor(0.1);
    module->ShowChestPanel(0.5f);
    module->SetEnableAD("false");
    // The waits end at 0.5 and 0.6 seconds. This run reaches 0.55, between the two, and the later
    // 0.1 reaches 0.65.
    engine.RunFor(0.45);
    EXPECT_TRUE(Shown(panelH));
    HideAll();
    engine.RunFor(0.1);
    EXPECT_TRUE(Shown(panelH));  // the second wait shows it again
}

// Only Portrait picks the vertical panel; each other value, upside-down portrait and Unknown
// included, falls to the horizontal one.
TEST_F(AdModuleManagerTest, ThePanelFollowsTheScreenOrientation) {
    Build();
    using O = sh::ScreenOrientation;
    const std::vector<std::pair<O, bool>> cases = {
        {O::Portrait, true},        {O::PortraitUpsideDown, false}, {O::LandscapeLeft, false},
        {O::LandscapeRight, false}, {O::AutoRotation, false},       {O::Unknown, false},
    };
    for (const auto& [orientation, portrait] : cases) {
        // Without this the panel from the previous case would still be up and count as shown.
        HideAll();
        app->orientation = orientation;
        module->ShowChestPanel();
        EXPECT_EQ(Shown(panelV), portrait) << int(orientation);
        EXPECT_EQ(Shown(panelH), !portrait) << int(orientation);
    }
    // Inside the editor the debug value stands in for the screen.
    HideAll();
    app->platform = sh::RuntimePlatform::LinuxEditor;
    app->orientation = O::Portrait;
    // Set to differ from the app's own orientation, so the result tells which of the two was used.
    module->debugScreenOrientation = O::LandscapeLeft;
    EXPECT_EQ(module->ScreenOrientation(), O::LandscapeLeft);
    module->ShowChestPanel();
    EXPECT_TRUE(Shown(panelH));
}

// A reward goes to the panel that fits the screen when it is added, while a delayed show picks its
// panel after the wait. Turning the screen in between shows the vertical panel while the reward
// stays with the horizontal one.
TEST_F(AdModuleManagerTest, TurningTheScreenBeforeADelayedShowLeavesTheRewardBehind) {
    Build();
    app->orientation = sh::ScreenOrientation::LandscapeLeft;
    Counter reward;
    module->AddChestPanelReward(reward.Action(), "恭喜你获得提示");
    EXPECT_EQ(panelH->rewardString, "恭喜你获得提示");
    module->ShowChestPanel(0.5f);
    app->orientation = sh::ScreenOrientation::Portrait;
    engine.RunFor(0.6);
    ASSERT_TRUE(Shown(panelV));
    EXPECT_FALSE(Shown(panelH));

    panelV->adTag = false;
    Tap(panelV, 41);
    Steps(60);
    // Confirms that the taps really opened the chest, so the zero below is not just an unopened
    // one.
    EXPECT_TRUE(panelV->chestIsOpen);
    EXPECT_EQ(reward.runs, 0);
}

// The message text is read as seconds, and spaces around the number are accepted. Text that is no
// number, a value too large such as 1e999, or no argument at all logs an exception and hides the
// panel at once.
TEST_F(AdModuleManagerTest, HideChestPanelWaitsTheGivenSecondsOrHidesAtOnce) {
    Build();
    struct Case {
        std::optional<std::string> text;  // nullopt: no argument at all
        double hiddenAfter;               // scaled seconds; 0: at once
        bool exception;
    };
    const std::vector<Case> cases = {
        {"2", 2.0, false}, {" 0.5 ", 0.5, false}, {"abc", 0, true},
        {"", 0, true},     {"1e999", 0, true},    {std::nullopt, 0, true},
    };
    for (const auto& c : cases) {
        const std::string label = c.text.value_or("<none>");
        module->ShowChestPanel();
        ASSERT_TRUE(Shown(panelH)) << label;
        ClearLog();
        if (c.text) {
            engine.SendMessage("ChestModule", "HideChestPanel", *c.text);
        } else {
            module->HideChestPanel();
        }
        EXPECT_THAT(ExceptionLines(), SizeIs(c.exception ? 1 : 0)) << label;
        if (c.hiddenAfter == 0) {
            EXPECT_FALSE(Shown(panelH)) << label;
            continue;
        }
        // Checks 0.1 seconds either side of the moment: for "2" the panel is up at 1.9 and hidden
        // by 2.1.
        engine.RunFor(c.hiddenAfter - 0.1);
        EXPECT_TRUE(Shown(panelH)) << label;
        engine.RunFor(0.2);
        EXPECT_FALSE(Shown(panelH)) << label;
    }
}

// Nobody calls ShowChestPanel here; the panel is still hidden at 2.9 seconds and up by 3.1.
TEST_F(AdModuleManagerTest, ShowsByItselfThreeSecondsAfterStartWhenAsked) {
    Build({{"showChestOnGameStart", true}});
    engine.RunFor(2.9);
    EXPECT_FALSE(Shown(panelH));
    engine.RunFor(0.2);
    EXPECT_TRUE(Shown(panelH));
}

TEST_F(AdModuleManagerTest, ASecondModuleRemovesOnlyItsComponent) {
    Build();
    sh::GameObject* other = sh::GameObject::Create(engine, "OtherModule");
    other->AddComponent<AdModuleManager>();
    // The extra module's removal is checked after a frame has passed; its object has to stay, as
    // it may carry other components.
    engine.RunFrames(1);
    EXPECT_EQ(other->GetComponent<AdModuleManager>(), nullptr);
    EXPECT_NE(engine.FindObject("OtherModule"), nullptr);
    EXPECT_EQ(&AdModuleManager::Instance(), module);
}

// With no module in a scene, Instance still returns a usable reference: one with no game object
// and with default values. Callers need no null check, but a setting made on it is gone at the
// next call.
TEST_F(AdModuleManagerTest, WithoutALiveModuleInstanceHandsOutABareOne) {
    // Declared up front for the one ShowChestPanel call below that has no panel to show.
    ExpectEngineError("AdModuleManager: no chest panel for this orientation");
    AdModuleManager& bare = AdModuleManager::Instance();
    EXPECT_EQ(bare.gameObject(), nullptr);
    EXPECT_FLOAT_EQ(bare.showChestCD, 300.f);
    EXPECT_FALSE(bare.EnableAD);
    bare.SetEnableAD("true");
    // Each call hands out a module as if just made.
    EXPECT_FALSE(AdModuleManager::Instance().EnableAD);
    EXPECT_FALSE(AdModuleManager::Instance().currentChestPanel);
    AdModuleManager::Instance().ShowChestPanel();  // no panel: reported, nothing breaks

    // A module made later still publishes itself, and leaves with its scene.
    Build();
    EXPECT_EQ(&AdModuleManager::Instance(), module);
    EXPECT_NE(module->gameObject(), nullptr);
    // Destroying the scene's objects takes the module along, and Instance has to fall back to a
    // bare one instead of a dangling reference.
    engine.DestroySceneObjects();
    EXPECT_EQ(AdModuleManager::Instance().gameObject(), nullptr);
}

}  // namespace
}  // namespace ads_test
