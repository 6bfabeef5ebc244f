// The menu's small handlers: the quit screen's promotion, the popups' descriptions, the
// rate-us button without a prompt, the sound switch and the menu's time scale.
#include "MenusFixture.h"
#include "menus/MainMenuButton.h"
#include "menus/MainUIController.h"
#include "menus/MenuPopups.h"
#include "menus/SoundToggle.h"
#include "platform/audio/Audio.h"

#include <set>

using menus_test::MenusFixture;

namespace {

// Just enough of a menu for the handlers. Components name other objects by path, such as Quit/A. B
// starts hidden and its neighbours shown, so whichever game the quit screen picks, it has to
// change what is shown. The label's text differs from both descriptions, so a test can tell
// whether the popup replaced it.
const char* kMenu = R"({"name": "Main", "objects": [
    {"name": "Menu", "components": [{"type": "MainUIController"},
        {"type": "MainMenuButton", "popupExit": "Exit"}]},
    {"name": "Quit", "active": false,
     "components": [{"type": "QuitGame_Manager", "Games": ["Quit/A", "Quit/B", "Quit/C"]}],
     "children": [{"name": "A"}, {"name": "B", "active": false}, {"name": "C"}]},
    {"name": "Exit", "active": false, "components": [{"type": "popupExit",
        "descritions": ["one", "two"], "descriptionText": "Exit/Label"}],
     "children": [{"name": "Label", "components": [{"type": "Text", "text": "editor"}]}]},
    {"name": "Sound", "components": [{"type": "SoundToggle", "onIcon": "Sound/On", "offIcon": "Sound/Off"}],
     "children": [{"name": "On"}, {"name": "Off"}]}]})";

class MenuButtonsTest : public MenusFixture {
protected:
    // Builds a new engine over the store made in SetUp, so a second call in one test acts as the
    // next start of the game with the saved settings kept.
    void Load() {
        StartEngine({{"Main", kMenu}});
        engine->scenes().LoadNow(0);
        engine->Frame();
    }
    // Reads the object's own flag, not its parents'. The path must name an object in the scene,
    // hidden or not.
    bool Shown(const char* path) { return engine->FindObject(path)->activeSelf(); }
};

TEST_F(MenuButtonsTest, TheQuitScreenPromotesOneGameEachTime) {
    Load();
    std::set<std::string> promoted;
    // Forty openings leave room for an uneven pick: if the three games were equally likely at
    // random, the chance of missing one would be about 3 x (2/3)^40, under one in a million.
    for (int i = 0; i < 40; ++i) {
        engine->FindObject("Quit")->SetActive(true);
        std::string shown;
        for (const char* g : {"A", "B", "C"})
            if (Shown((std::string("Quit/") + g).c_str())) shown += g;
        ASSERT_EQ(shown.size(), 1u) << shown;
        promoted.insert(shown);
        // Hiding the screen makes the next SetActive(true) a real change of state, so each round
        // is a new opening.
        engine->FindObject("Quit")->SetActive(false);
    }
    EXPECT_EQ(promoted.size(), 3u) << "every game gets its turn";
}

TEST_F(MenuButtonsTest, ExitPopupKeepsTheEditorsTextUnlessAskedToPick) {
    Load();
    auto* menu = engine->FindObject("Menu")->GetComponent<MainMenuButton>();
    menu->OnClickExit();
    EXPECT_TRUE(Shown("Exit"));
    EXPECT_EQ(engine->FindObject("Exit/Label")->GetComponent<sh::Text>()->text, "editor");
    engine->FindObject("Exit")->GetComponent<popupExit>()->btnNo();
    EXPECT_FALSE(Shown("Exit"));
    EXPECT_FALSE(app->quitRequested());
    // The handler is called directly, so the closed popup does not matter here; the app only
    // records the request, which the next line reads back.
    engine->FindObject("Exit")->GetComponent<popupExit>()->btnYes();
    EXPECT_TRUE(app->quitRequested());
}

TEST_F(MenuButtonsTest, RateButtonWithoutAPromptDoesNothing) {
    Load();
    ASSERT_FALSE(RateUS_Popup::instance);
    engine->FindObject("Menu")->GetComponent<MainMenuButton>()->OnClickRateus();
    EXPECT_TRUE(app->openedAddresses().empty());
}

TEST_F(MenuButtonsTest, TheMenuIsNeverLeftPaused) {
    // Load() does not fit here, because the pause has to be set after the engine starts and before
    // the scene loads. No frame runs before the check, so the load itself must restore the scale.
    StartEngine({{"Main", kMenu}});
    sh::Time::SetTimeScale(*engine, 0);  // left paused by a popup of the play scene
    engine->scenes().LoadNow(0);
    EXPECT_FLOAT_EQ(engine->clock().timeScale, 1);
}

TEST_F(MenuButtonsTest, SoundSwitchStartsOnAndItsOffWinsOverTheVolume) {
    Load();
    EXPECT_EQ(store->GetString("Sounds"), "True") << "a first run starts with sound on";
    EXPECT_FALSE(sh::Audio::Muted(*engine));
    EXPECT_FLOAT_EQ(sh::Audio::MasterVolume(*engine), 1) << "a store with no options plays at full";
    EXPECT_TRUE(Shown("Sound/On"));
    EXPECT_FALSE(Shown("Sound/Off"));
    auto* toggle = engine->FindObject("Sound")->GetComponent<SoundToggle>();
    toggle->OnClickToggle();
    EXPECT_EQ(store->GetString("Sounds"), "False");
    EXPECT_TRUE(sh::Audio::Muted(*engine));
    EXPECT_FALSE(Shown("Sound/On"));
    EXPECT_TRUE(Shown("Sound/Off"));

    // The next start keeps the switch off whatever volume the options saved; on again gives
    // that volume back.
    store->SetFloat("SliderSound", 0.4f);
    Load();
    EXPECT_EQ(store->GetString("Sounds"), "False");
    // Mute and volume are separate settings, so the saved 0.4 can be read back even while the
    // sound is off.
    EXPECT_TRUE(sh::Audio::Muted(*engine));
    EXPECT_FLOAT_EQ(sh::Audio::MasterVolume(*engine), 0.4f);
    engine->FindObject("Sound")->GetComponent<SoundToggle>()->OnClickToggle();
    EXPECT_EQ(store->GetString("Sounds"), "True");
    EXPECT_FALSE(sh::Audio::Muted(*engine));
    EXPECT_FLOAT_EQ(sh::Audio::MasterVolume(*engine), 0.4f);

    // A wiped store (a finished game) is a new player's again when the menu comes back: on, and
    // at full volume, whatever the last scene set.
    sh::Audio::SetMasterVolume(*engine, 0.1f);
    sh::Audio::SetMuted(*engine, true);
    store->DeleteAll();
    // The engine is kept this time, so the 0.1 volume and the mute set above are still in force
    // when the menu loads and must be overwritten.
    engine->scenes().LoadNow(0);
    engine->Frame();
    EXPECT_FALSE(sh::Audio::Muted(*engine));
    EXPECT_FLOAT_EQ(sh::Audio::MasterVolume(*engine), 1);
}

}  // namespace
