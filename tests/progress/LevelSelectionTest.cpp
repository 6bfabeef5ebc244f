// The level grid drawn from the store: locks, stars and best times, from hand-made stores.
#include "progress/LevelSelection.h"

#include "SceneFixture.h"
#include "progress/PrefsManager.h"

namespace {

using sh::Json;

// Level buttons with three star images each.
Json Grid(std::initializer_list<int> levels) {
    // The scene refers to objects by their path from the root, so the paths built from p must
    // match the names given to the children below. The texts start as "?" and the lock, panel and
    // stars start hidden, which lets a test tell what the component wrote from what it left alone.
    Json buttons = Json::array();
    for (int n : levels) {
        const std::string p = "Grid/L" + std::to_string(n);
        buttons.push_back(
            {{"name", "L" + std::to_string(n)},
             {"components",
              {{{"type", "Button"}},
               {{"type", "LevelSelection"},
                {"levelNo", n},
                {"levelTxt", p + "/Number"},
                {"levelLock", p + "/Lock"},
                {"starPanel", p + "/Stars"},
                {"star", {p + "/Stars/S0", p + "/Stars/S1", p + "/Stars/S2"}},
                {"levelTimeText", p + "/Time"}}}},
             {"children",
              {{{"name", "Number"}, {"components", {{{"type", "Text"}, {"text", "?"}}}}},
               {{"name", "Time"}, {"components", {{{"type", "Text"}, {"text", "?"}}}}},
               {{"name", "Lock"}, {"active", false}},
               {{"name", "Stars"},
                {"active", false},
                {"children",
                 {{{"name", "S0"}, {"active", false}},
                  {{"name", "S1"}, {"active", false}},
                  {{"name", "S2"}, {"active", false}}}}}}}});
    }
    // Grid is the scene's one root object, so hiding and showing it takes the level buttons along.
    return {{"name", "Menu"}, {"objects", {{{"name", "Grid"}, {"children", buttons}}}}};
}

// Reads the drawn grid back from the scene objects: texts, button state and the marks of one
// level, named by its number counted from 0.
class LevelSelectionTest : public progress_test::SceneFixture {
protected:
    std::string Text(const std::string& path) { return Find(path)->GetComponent<sh::Text>()->text; }
    bool Interactable(int n) {
        return Find("Grid/L" + std::to_string(n))->GetComponent<sh::Button>()->interactable;
    }
    // "LsTTT": lock, star panel, then each star, as shown (x) or hidden (.).
    std::string Marks(int n) {
        const std::string p = "Grid/L" + std::to_string(n);
        std::string m;
        // activeSelf reads an object's own flag, so a star left on inside a hidden panel would
        // still show up as x. Two stars on an open level read ".xxx.": no lock, the panel, S0 and
        // S1 lit, S2 dark.
        for (const char* part : {"/Lock", "/Stars", "/Stars/S0", "/Stars/S1", "/Stars/S2"})
            m += Find(p + part)->activeSelf() ? 'x' : '.';
        return m;
    }
};

TEST_F(LevelSelectionTest, ShowsWhatTheStoreHolds) {
    struct Case {
        const char* name;
        void (*store)(sh::Engine&);
        std::string marks;  // lock, star panel, three stars
        bool interactable;
        const char* time;
    };
    // A locked level leaves the time text at "?", an open but unfinished one shows "--:--", and a
    // finished one shows its seconds, 0 when no time was stored.
    const Case cases[] = {
        {"a fresh store, before the shop's seeding, locks even the first level", [](sh::Engine&) {},
         "x....", false, "?"},
        {"seeded: playable, not finished",
         [](sh::Engine& e) { PrefsManager::setCurrentLevelStatus(e, 2, "Unlocked"); }, ".....",
         true, "--:--"},
        {"completed with 2 stars in 75 s",
         [](sh::Engine& e) {
             PrefsManager::setCurrentLevelStatus(e, 2, "Unlocked");
             PrefsManager::setLevelCompleteStatus(e, 2, "Completed");
             PrefsManager::setLevelsStars(e, 2, 2);
             PrefsManager::setLevelBestTime(e, 2, 75);
         },
         ".xxx.", true, "75 秒"},
        {"more stars stored than there are images lights them all",
         [](sh::Engine& e) {
             PrefsManager::setCurrentLevelStatus(e, 2, "Unlocked");
             PrefsManager::setLevelCompleteStatus(e, 2, "Completed");
             PrefsManager::setLevelsStars(e, 2, 9);
         },
         ".xxxx", true, "0 秒"},
        {"a completion of a level that is locked again shows only the lock",
         [](sh::Engine& e) {
             // The level's own status is never set to Unlocked here, and the lock wins over the
             // stored completion and stars.
             PrefsManager::setLevelCompleteStatus(e, 2, "Completed");
             PrefsManager::setLevelsStars(e, 2, 3);
         },
         "x....", false, "?"},
        {"a status that is not exactly Unlocked counts as locked",
         [](sh::Engine& e) { PrefsManager::setCurrentLevelStatus(e, 2, "unlocked"); }, "x....",
         false, "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wiping the store keeps one case's keys out of the next. The case then fills it before
        // the scene loads, because the grid is drawn from what the store holds at that point.
        store->DeleteAll();
        NewEngine();
        c.store(*engine);
        Load(Grid({2}));
        EXPECT_EQ(Marks(2), c.marks);
        EXPECT_EQ(Interactable(2), c.interactable);
        EXPECT_EQ(Text("Grid/L2/Time"), c.time);
        // The number is written for locked levels too: level 2 reads "3" in each case.
        EXPECT_EQ(Text("Grid/L2/Number"), "3") << "numbered from 1";
    }
}

TEST_F(LevelSelectionTest, ShowingTheGridAgainReadsTheStoreAgain) {
    // Level 1 gets no status, so it starts locked beside a finished level 0.
    PrefsManager::setCurrentLevelStatus(*engine, 0, "Unlocked");
    PrefsManager::setLevelCompleteStatus(*engine, 0, "Completed");
    PrefsManager::setLevelsStars(*engine, 0, 3);
    Load(Grid({0, 1}));
    ASSERT_EQ(Marks(0), ".xxxx");
    ASSERT_EQ(Marks(1), "x....");

    // Fewer stars now (a new game, say) and the next level opened while the grid was away.
    PrefsManager::setLevelsStars(*engine, 0, 1);
    PrefsManager::setCurrentLevelStatus(*engine, 1, "Unlocked");
    // The parent is switched, not the buttons, so the redraw has to come from the buttons becoming
    // active again with it.
    Find("Grid")->SetActive(false);
    Find("Grid")->SetActive(true);
    EXPECT_EQ(Marks(0), ".xx..");
    EXPECT_EQ(Marks(1), ".....");
    EXPECT_TRUE(Interactable(1));
    EXPECT_EQ(Text("Grid/L1/Time"), "--:--");
}

}  // namespace
