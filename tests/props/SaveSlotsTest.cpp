// The in-game menu's save slots, options, clock and Escape toggle, over a small level that the
// slot loader really reloads.
#include "PropsFixture.h"
#include "gameplay/TaskManager.h"
#include "props/Cursors.h"
#include "props/LoadButt.h"
#include "props/LoadSave.h"
#include "props/Menu.h"
#include "props/OnMenu.h"
#include "props/SavedTriggers.h"

#include <ctime>

namespace props_test {
namespace {

using sh::Vec3;

// Scene that SetUp writes to scenes/Slots.json and the build list registers as "Slots". The
// Loading object's levelName is "Slots" too, so loading a slot comes back to this same scene. T0
// to T3 line up by index with the four numbers in each SaveTrig row, and there is one row per
// slot. MenuCanvas starts inactive, so a test must activate it, or press Escape, before Shown can
// be true for a panel.
const char* kLevel = R"({"name": "Slots", "objects": [
  {"name": "Player", "position": [1, 0, 1], "components": [
    {"type": "LoadSave", "Player": "Player", "ZeroPosition": [0, 0, -14],
     "ButtonsSaved": ["MenuCanvas/SaveLoad/Save0/Label", "MenuCanvas/SaveLoad/Save1/Label",
                      "MenuCanvas/SaveLoad/Save2/Label"],
     "_SavedTriggers": "Player:SavedTriggers"},
    {"type": "SavedTriggers", "TriggerObjects": ["T0", "T1", "T2", "T3"],
     "_NumsSaveds": [{"SaveTrig": [0, 0, 0, 0]}, {"SaveTrig": [0, 0, 0, 0]},
                     {"SaveTrig": [0, 0, 0, 0]}]}]},
  {"name": "T0"}, {"name": "T1"}, {"name": "T2"}, {"name": "T3"},
  {"name": "Camera", "tag": "MainCamera", "components": [
    {"type": "AudioSource"},
    {"type": "Menu", "_LoadScene": "MenuCanvas/Loading:LoadScene",
     "Obvod": "MenuCanvas/Main/Frame:Image", "Obvod2": "MenuCanvas/Main/Frame2:Image",
     "MenuParentObject": "MenuCanvas/Main", "FoneLoad": "MenuCanvas/Fone",
     "LoadParentObject": "MenuCanvas/Loading", "OptionsParentObject": "MenuCanvas/Options",
     "CreditsParentObject": "MenuCanvas/Credits", "SaveLoadParentObject": "MenuCanvas/SaveLoad",
     "SliderSound": "MenuCanvas/Options/Sound:Slider",
     "SliderGraph": "MenuCanvas/Options/Graph:Slider",
     "SliderResolut": "MenuCanvas/Options/Resolut:Slider",
     "TextTime": "MenuCanvas/Main/Clock:Text", "_AudioSource": "Camera:AudioSource",
     "ClickClip": "click.wav", "UnderLineClip": "line.wav",
     "ButtonsSaved": ["MenuCanvas/SaveLoad/Load0/Label", "MenuCanvas/SaveLoad/Load1/Label",
                      "MenuCanvas/SaveLoad/Load2/Label"]},
    {"type": "OnMenu", "MenuCanvas": "MenuCanvas", "_Menu": "Camera:Menu"},
    {"type": "Cursors", "_OnMenu": "Camera:OnMenu"}]},
  {"name": "MenuCanvas", "active": false, "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
   "children": [
    {"name": "Main", "components": [{"type": "RectTransform"}], "children": [
      {"name": "Frame", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
      {"name": "Frame2", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
      {"name": "Options", "components": [{"type": "RectTransform", "anchoredPosition": [0, -80]},
                                         {"type": "Text", "text": "Options"}]},
      {"name": "Clock", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "LoadEntry", "active": false, "components": [{"type": "RectTransform"}, {"type": "LoadButt", "TextLoad": "MenuCanvas/Main/LoadEntry/Text"}],
       "children": [{"name": "Text", "active": false}]}]},
    {"name": "Options", "active": false, "children": [
      {"name": "Sound", "components": [{"type": "Slider", "maxValue": 1}]},
      {"name": "Graph", "components": [{"type": "Slider", "maxValue": 4}]},
      {"name": "Resolut", "components": [{"type": "Slider", "maxValue": 3}]}]},
    {"name": "Credits", "active": false},
    {"name": "SaveLoad", "active": false, "children": [
      {"name": "Save0", "children": [{"name": "Label", "components": [{"type": "Text", "text": "Empty"}]}]},
      {"name": "Save1", "children": [{"name": "Label", "components": [{"type": "Text", "text": "Empty"}]}]},
      {"name": "Save2", "children": [{"name": "Label", "components": [{"type": "Text", "text": "Empty"}]}]},
      {"name": "Load0", "children": [{"name": "Label", "components": [{"type": "Text", "text": "Empty"}]}]},
      {"name": "Load1", "children": [{"name": "Label", "components": [{"type": "Text", "text": "Empty"}]}]},
      {"name": "Load2", "children": [{"name": "Label", "components": [{"type": "Text", "text": "Empty"}]}]}]},
    {"name": "Fone", "active": false},
    {"name": "Loading", "active": false, "components": [{"type": "LoadScene", "levelName": "Slots"}]}]}]})";

// 23 December 2026, 9:05:30 local time.
std::chrono::system_clock::time_point At(int hour, int minute) {
    // tm counts years from 1900 and months from 0, so 11 is December.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 23;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = 30;
    // With -1, mktime works out for itself whether summer time applies. A fixed 0 would shift the
    // hour in a zone that is on summer time at this date.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// Adds the menu level to the shared fixture. The store belongs to the fixture and not to the
// engine, so a test can save, call StartLevel and see what a later run reads back.
class SaveSlotsTest : public PropsFixture {
protected:
    // The base set-up has to come first because it creates the store that StartEngine installs.
    // The clips and the scene file must be on disk before StartLevel loads the level that names
    // them.
    void SetUp() override {
        PropsFixture::SetUp();
        WriteClip("click.wav", 0.1f);
        WriteClip("line.wav", 0.1f);
        WriteFile("scenes/Slots.json", kLevel);
        StartLevel();
    }
    // A fresh engine over the same store, as a new run of the game.
    void StartLevel() {
        // Destroys the previous engine with its objects, so pointers and references taken earlier
        // are dead after this call. The App is new as well, which is why the clock and quality
        // names below are set again on every start.
        StartEngine();
        // Set before the level loads, so code that asks for the time while starting up already
        // gets 9:05 and not the real clock.
        app->SetClock([] { return At(9, 5); });
        app->qualityNames = {"0", "1", "2", "3", "4", "5"};
        engine->scenes().SetBuildList({{"Slots", assets.File("scenes/Slots.json")}});
        // Each problem found while loading becomes a test failure, so a mistake in the scene text
        // shows up here and not as a puzzling mismatch later.
        for (const auto& p : engine->scenes().LoadNow("Slots")) ADD_FAILURE() << p.Format();
        engine->RunFrames(1);
    }
    // Waits for the slot loader's reload to finish and the level's first frame to run.
    void AwaitReload() {
        // Notes which Player exists now; a reload builds a new one with another handle. Call this
        // after asking for the load but before running frames: if the swap had already happened,
        // the index would never change and the loop would use up all its frames.
        const uint64_t before = Object("Player")->GetHandle().index;
        // The limit of 50 frames, one second at 0.02 s each, keeps a reload that never comes from
        // hanging the run.
        for (int i = 0; i < 50 && engine->FindObject("Player") &&
                        engine->FindObject("Player")->GetHandle().index == before;
             ++i)
            engine->RunFrames(1);
        engine->RunFrames(2);
    }
    // These helpers look the component up on every call, so they reach the new level's objects
    // after a reload. A reference kept from before it would dangle.
    Menu& menu() { return Get<Menu>("Camera"); }
    LoadSave& saver() { return Get<LoadSave>("Player"); }
    std::string Label(const std::string& path) { return Get<sh::Text>(path).text; }
    Vec3 PlayerAt() { return Object("Player")->transform()->position(); }
    // The default of -99 tells a missing key from a stored 0, which matters because 0 is a real
    // flag value here.
    int Int(const std::string& key) { return store->GetInt(key, -99); }
};

TEST_F(SaveSlotsTest, SlotTwoRemembersItsGoneObjectsAndRestoresThemAndThePosition) {
    // The frame run before saving lets the destroyed objects be gone by the time the slot records
    // which ones are missing.
    engine->Destroy(Object("T0"));
    engine->Destroy(Object("T3"));
    Object("Player")->transform()->SetPosition(Vec3(3, 0.5f, 7));
    engine->RunFrames(1);
    saver().PlayerSaved(2);

    // The key is "NmN", the slot, then the trigger's index, and 1 means gone. With T0 and T3
    // destroyed, slot 2 holds 1, 0, 0, 1.
    EXPECT_EQ(Int("NmN20"), 1);
    EXPECT_EQ(Int("NmN21"), 0);
    EXPECT_EQ(Int("NmN22"), 0);
    EXPECT_EQ(Int("NmN23"), 1);
    // Saving slot 2 must not write flags for another slot.
    EXPECT_FALSE(store->HasKey("NmN00"));
    EXPECT_EQ(Int("Saved2"), 1);
    EXPECT_EQ(Int("Sav"), 1);
    EXPECT_FLOAT_EQ(store->GetFloat("LoadX2"), 3);
    EXPECT_FLOAT_EQ(store->GetFloat("LoadY2"), 0.5f);
    EXPECT_FLOAT_EQ(store->GetFloat("LoadZ2"), 7);
    EXPECT_EQ(store->GetString("TimeSave2"), app->NowText());
    EXPECT_EQ(Label("MenuCanvas/SaveLoad/Save2/Label"), "Saved: " + app->NowText());
    EXPECT_EQ(Label("MenuCanvas/SaveLoad/Save1/Label"), "Empty");

    // Moves the player off the saved place, so the position checked after the reload can only come
    // from the store.
    Object("Player")->transform()->SetPosition(Vec3(0));
    Object("MenuCanvas")->SetActive(true);
    menu().OnLoadGame(2);
    // The request crosses the reload in the store: Load says to restore, and NmSav says from which
    // slot.
    EXPECT_EQ(Int("Load"), 1);
    EXPECT_EQ(Int("NmSav"), 2);
    EXPECT_TRUE(Shown("MenuCanvas/Loading"));
    EXPECT_TRUE(Shown("MenuCanvas/Fone"));
    EXPECT_FALSE(Shown("MenuCanvas/Main"));
    AwaitReload();

    EXPECT_EQ(PlayerAt(), Vec3(3, 0.5f, 7));
    // The scene text still lists all four objects, so T0 and T3 are missing only because the
    // restore removed them.
    EXPECT_FALSE(engine->FindObject("T0"));
    EXPECT_TRUE(engine->FindObject("T1"));
    EXPECT_TRUE(engine->FindObject("T2"));
    EXPECT_FALSE(engine->FindObject("T3"));
    // The menu shows the slot as saved in the new level too.
    EXPECT_EQ(Label("MenuCanvas/SaveLoad/Load2/Label"), "Saved: " + app->NowText());
}

// T0 goes before the first save and T1 between the two, so the second save must flag both: 1, 1,
// 0. Place and time are replaced by the later values.
TEST_F(SaveSlotsTest, SavingAgainOverwritesThePlaceAndKeepsEveryFlagSinceTheStart) {
    engine->Destroy(Object("T0"));
    engine->RunFrames(1);
    saver().PlayerSaved(1);
    engine->Destroy(Object("T1"));
    Object("Player")->transform()->SetPosition(Vec3(5, 0, 5));
    // Moves the clock from 9:05 to 14:30, so a time left over from the first save would not match.
    app->SetClock([] { return At(14, 30); });
    engine->RunFrames(1);
    saver().PlayerSaved(1);
    EXPECT_EQ(Int("NmN10"), 1);
    EXPECT_EQ(Int("NmN11"), 1);
    EXPECT_EQ(Int("NmN12"), 0);
    EXPECT_FLOAT_EQ(store->GetFloat("LoadX1"), 5);
    EXPECT_EQ(store->GetString("TimeSave1"), app->NowText());
}

// Follows the Load key through three starts: a load from the menu, a new run over the same store,
// and a plain start that clears it.
TEST_F(SaveSlotsTest, LoadStaysSetSoEveryStartRestoresUntilAPlainLevelStart) {
    engine->Destroy(Object("T2"));
    Object("Player")->transform()->SetPosition(Vec3(2, 0, 2));
    engine->RunFrames(1);
    saver().PlayerSaved(0);
    Object("MenuCanvas")->SetActive(true);
    menu().OnLoadGame(0);
    AwaitReload();
    EXPECT_FALSE(engine->FindObject("T2"));

    // A later run starts from the same slot again; objects the restore removed are gone at the
    // next save and flagged again.
    StartLevel();
    EXPECT_EQ(PlayerAt(), Vec3(2, 0, 2));
    EXPECT_FALSE(engine->FindObject("T2"));
    // Saves the restored level into a different slot. T2 was removed by the restore and not by
    // play, yet slot 1 must flag it too.
    saver().PlayerSaved(1);
    EXPECT_EQ(Int("NmN12"), 1);
    EXPECT_EQ(Int("NmN10"), 0);

    Object("MenuCanvas")->SetActive(true);
    menu().OnLoadLevel();
    // Cleared at once, before the reload, so the level about to start does not restore.
    EXPECT_EQ(Int("Load"), 0);
    AwaitReload();
    // This is ZeroPosition from the LoadSave component, not the (1, 0, 1) that the scene gives the
    // Player object.
    EXPECT_EQ(PlayerAt(), Vec3(0, 0, -14));
    EXPECT_TRUE(engine->FindObject("T2"));
}

TEST_F(SaveSlotsTest, APlainStartKeepsTheTaskRegistrysStartPointAndARestoreStillWins) {
    // The play scene's registry places the player at a start point drawn at random.
    std::string level = kLevel;
    // Only one start point is listed, so the random draw can only give (5, 0, 5).
    const std::string registry = R"({"name": "SpawnA", "position": [5, 0, 5]}, {"name": "Env"},
  {"name": "Tasks", "components": [{"type": "TaskManager", "player": "Player",
    "playerStartPosition": ["SpawnA"], "enviroment": "Env"}]},
  {"name": "T0"},)";
    // Swaps the T0 entry for the registry text, which ends with the same T0 entry, so the trigger
    // list still finds its object.
    level.replace(level.find(R"({"name": "T0"},)"), std::string(R"({"name": "T0"},)").size(),
                  registry);
    // SetUp has already loaded the plain level, so the file is rewritten and the level started
    // again.
    WriteFile("scenes/Slots.json", level);
    StartLevel();
    // The registry's point wins over ZeroPosition, which would have put the player at (0, 0, -14).
    EXPECT_EQ(PlayerAt(), Vec3(5, 0, 5));

    Object("Player")->transform()->SetPosition(Vec3(2, 0, 2));
    saver().PlayerSaved(0);
    Object("MenuCanvas")->SetActive(true);
    menu().OnLoadGame(0);
    AwaitReload();
    EXPECT_EQ(PlayerAt(), Vec3(2, 0, 2));

    Object("MenuCanvas")->SetActive(true);
    menu().OnLoadLevel();
    AwaitReload();
    EXPECT_EQ(PlayerAt(), Vec3(5, 0, 5));
    // The instance is static and outlives this test's engine, so it is reset to keep this level's
    // registry out of later tests.
    TaskManager::instance.Reset();
}

// Checks the entry in three states: before any save, in a new run after one, and after the store
// is emptied.
TEST_F(SaveSlotsTest, TheLoadEntryAppearsOnlyAfterTheFirstSave) {
    EXPECT_FALSE(Object("MenuCanvas/Main/LoadEntry/Text")->activeSelf());
    saver().PlayerSaved(0);
    StartLevel();
    Object("MenuCanvas")->SetActive(true);
    // The entry is inactive in the scene, so it has to be activated and given a frame before its
    // text can change.
    Object("MenuCanvas/Main/LoadEntry")->SetActive(true);
    engine->RunFrames(1);
    EXPECT_TRUE(Object("MenuCanvas/Main/LoadEntry/Text")->activeSelf());
    // Emptying the store and starting again shows that the entry depends on the stored keys alone.
    store->DeleteAll();
    StartLevel();
    Object("MenuCanvas")->SetActive(true);
    Object("MenuCanvas/Main/LoadEntry")->SetActive(true);
    engine->RunFrames(1);
    EXPECT_FALSE(Object("MenuCanvas/Main/LoadEntry/Text")->activeSelf());
}

TEST_F(SaveSlotsTest, AnUnsavedSlotOrOneOutsideTheSlotArraysDoesNothing) {
    Object("MenuCanvas")->SetActive(true);
    Object("MenuCanvas/SaveLoad")->SetActive(true);
    // Comparing the number of keys catches any new key that a refused load might write, whatever
    // its name.
    const auto keysBefore = store->entries().size();
    menu().OnLoadGame(1);  // never saved
    EXPECT_TRUE(Shown("MenuCanvas/SaveLoad"));
    EXPECT_FALSE(Shown("MenuCanvas/Loading"));
    EXPECT_EQ(store->entries().size(), keysBefore);

    // The slots run from 0 to 2, so 3 is the first one past the end, -1 lies below the start and
    // 40 is far outside.
    for (int slot : {3, -1, 40}) {
        SCOPED_TRACE(slot);
        // With "Saved3" set to 1 the slot looks saved, so only the range check can turn it away.
        store->SetInt("Saved" + std::to_string(slot), 1);  // even a stray "saved" key
        engine->logger().StartCapture();
        menu().OnLoadGame(slot);
        saver().PlayerSaved(slot);
        EXPECT_TRUE(Logged("slot " + std::to_string(slot) + " is not one of the slots (0..2)"));
        EXPECT_FALSE(Shown("MenuCanvas/Loading"));
        // None of these keys may exist, which shows that both the load and the save stopped before
        // writing.
        EXPECT_FALSE(store->HasKey("Load"));
        EXPECT_FALSE(store->HasKey("LoadX" + std::to_string(slot)));
        EXPECT_FALSE(store->HasKey("Sav"));
    }
}

TEST_F(SaveSlotsTest, OptionsAreStoredAndAppliedWithQualityRoundedToEven) {
    struct Case {
        float graph;
        int quality;
    };
    // One is added to the slider value before rounding, and halves go to the even number: 1.5
    // becomes 2.5 and gives 2, while 2.5 becomes 3.5 and gives 4. Rounding first would turn 1.5
    // into 3.
    const Case cases[] = {{0, 1}, {1.5f, 2}, {2.0f, 3}, {2.5f, 4}, {0.5f, 2}, {3.5f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.graph);
        EXPECT_EQ(QualityLevelFor(c.graph), c.quality);
    }
    Object("MenuCanvas")->SetActive(true);
    Object("MenuCanvas/Options")->SetActive(true);
    Get<sh::Slider>("MenuCanvas/Options/Sound").SetValue(0.25f);
    Get<sh::Slider>("MenuCanvas/Options/Graph").SetValue(1.5f);
    Get<sh::Slider>("MenuCanvas/Options/Resolut").SetValue(2);
    // Puts the frame out of place so that its return to (0, 0) on saving can be seen.
    Get<sh::RectTransform>("MenuCanvas/Main/Frame").anchoredPosition = sh::Vec2(5, 5);
    menu().SaveOptions();
    EXPECT_FLOAT_EQ(store->GetFloat("SliderSound"), 0.25f);
    EXPECT_FLOAT_EQ(store->GetFloat("SliderGraph"), 1.5f);
    EXPECT_FLOAT_EQ(sh::Audio::MasterVolume(*engine), 0.25f);
    EXPECT_EQ(app->qualityLevel, 2);
    // Position 2 of the resolution slider stands for 1600 x 900, and position 3, used below, has a
    // width of 1920.
    EXPECT_EQ(app->currentResolution.width, 1600);
    EXPECT_EQ(app->currentResolution.height, 900);
    EXPECT_TRUE(app->fullScreen);
    EXPECT_EQ(Get<sh::RectTransform>("MenuCanvas/Main/Frame").anchoredPosition, sh::Vec2(0, 0));
    EXPECT_FALSE(Shown("MenuCanvas/Options"));
    EXPECT_TRUE(Shown("MenuCanvas/Main"));

    // A value between the choices leaves the screen as it is; the next run applies the store.
    Get<sh::Slider>("MenuCanvas/Options/Resolut").SetValue(1.5f);
    menu().SaveOptions();
    EXPECT_EQ(app->currentResolution.width, 1600);
    // Written straight to the store, past the slider and SaveOptions, so the new width can only
    // come from what the next run reads.
    store->SetFloat("SliderResolut", 3);
    StartLevel();
    EXPECT_EQ(app->currentResolution.width, 1920);
    EXPECT_EQ(app->qualityLevel, 2);
    EXPECT_FLOAT_EQ(Get<sh::Slider>("MenuCanvas/Options/Graph").value, 1.5f);
}

TEST_F(SaveSlotsTest, TheClockWritesMinutesWithTwoDigits) {
    struct Case {
        int hour, minute;
        const char* text;
    };
    // Only the minutes are padded: 9:05 keeps a one-digit hour, and midnight is 0:00.
    for (const Case c : {Case{9, 5, "9:05"}, Case{14, 30, "14:30"}, Case{0, 0, "0:00"}}) {
        EXPECT_EQ(ClockText(c.hour, c.minute), c.text);
    }
    Object("MenuCanvas")->SetActive(true);
    engine->RunFrames(1);
    EXPECT_EQ(Label("MenuCanvas/Main/Clock"), "9:05");
}

// Tap holds the key for one frame and releases it for the next, so each call toggles the menu
// once.
TEST_F(SaveSlotsTest, EscapeOpensOnTheMainPanelAndClosesWithTheCursorFollowing) {
    sh::Input& input = engine->input();
    EXPECT_FALSE(input.cursorVisible);
    Tap(sh::KeyCode::Escape);
    EXPECT_TRUE(Shown("MenuCanvas/Main"));
    EXPECT_TRUE(input.cursorVisible);
    // Leaves the options panel open when the menu closes, so that reopening has to bring back the
    // main panel.
    menu().OnOptions();
    EXPECT_TRUE(Shown("MenuCanvas/Options"));
    EXPECT_FALSE(Shown("MenuCanvas/Main"));
    Tap(sh::KeyCode::Escape);
    EXPECT_FALSE(Shown("MenuCanvas"));
    EXPECT_FALSE(input.cursorVisible);
    // Moved while the menu is closed; opening it again must put the frame back at (0, 0).
    Get<sh::RectTransform>("MenuCanvas/Main/Frame").anchoredPosition = sh::Vec2(5, 5);
    Tap(sh::KeyCode::Escape);
    EXPECT_TRUE(Shown("MenuCanvas/Main"));
    EXPECT_FALSE(Object("MenuCanvas/Options")->activeSelf());
    EXPECT_EQ(Get<sh::RectTransform>("MenuCanvas/Main/Frame").anchoredPosition, sh::Vec2(0, 0));
    EXPECT_TRUE(input.cursorVisible);
}

TEST_F(SaveSlotsTest, PanelButtonsSwitchPanelsAndHighlightsFollowThePointer) {
    Object("MenuCanvas")->SetActive(true);
    struct Step {
        void (Menu::*action)();
        const char* shown;
        const char* hidden;
    };
    // The order matters, as each step starts from the panel the one before left open. The last
    // step leaves Options showing and Main hidden.
    const Step steps[] = {{&Menu::OnCredits, "Credits", "Main"},
                          {&Menu::OnExitCredits, "Main", "Credits"},
                          {&Menu::OnSaveLoad, "SaveLoad", "Main"},
                          {&Menu::ExitSaveLoad, "Main", "SaveLoad"},
                          {&Menu::OnOptions, "Options", "Main"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.shown);
        (menu().*s.action)();
        EXPECT_TRUE(Shown(std::string("MenuCanvas/") + s.shown));
        EXPECT_FALSE(Shown(std::string("MenuCanvas/") + s.hidden));
    }
    // The second frame takes the anchored position of the object it is given, here the Options
    // entry at (0, -80).
    menu().OnObvodka2(Object("MenuCanvas/Main/Options"));
    EXPECT_EQ(Get<sh::RectTransform>("MenuCanvas/Main/Frame2").anchoredPosition, sh::Vec2(0, -80));
    EXPECT_TRUE(Get<sh::AudioSource>("Camera").isPlaying());
    // Quit asks first: one press leaves the game running, a second one quits.
    menu().OnExit();
    // A quit may be recorded by the app or by the engine, so both are checked: neither may be set
    // after one press, and either will do after two.
    EXPECT_FALSE(app->quitRequested() || engine->quitRequested());
    menu().OnExit();
    EXPECT_TRUE(app->quitRequested() || engine->quitRequested());
}

}  // namespace
}  // namespace props_test
