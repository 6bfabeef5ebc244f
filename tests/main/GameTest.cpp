/*
 * Runs whole games on temporary folders to check when store writes reach the disk, how a game
 * starts, and how scenario scripts report errors and state. Options keeps the default first scene,
 * so each game begins at build index 0. To see what was really saved, the tests load a second
 * PrefsStore from the same folder instead of asking the game's own store. The store's generation
 * serves as a count of saves.
 */
#include "main/Game.h"

#include "main/scenario/Scenario.h"
#include "platform/store/PrefsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sh::test {
namespace {

GameOptions Options(const TempDir& dir) {
    GameOptions o;
    o.assetsDir = AssetsDir();
    // The path depends on dir alone, so a second game given the same dir finds what the first one
    // saved.
    o.dataDir = dir.File("data");
    o.echoLog = false;
    return o;
}

TEST(GameTest, UnsavedWritesReachTheDiskOnQuitAndOnPause) {
    TempDir dir;
    {
        Game game(Options(dir));
        game.store().SetInt("Task0", 1);
        // No frame is run after the write, so the save at the end of a frame plays no part here.
        game.engine().SetPaused(true);
    }
    {
        PrefsStore after(dir.File("data"));
        after.Load();
        EXPECT_EQ(after.GetInt("Task0"), 1) << "saved when the game paused";
    }
    {
        Game game(Options(dir));
        EXPECT_EQ(game.store().GetInt("Task0"), 1);
        game.store().SetInt("isRated", 1);
        game.engine().Quit();
        // The game object is still alive when the disk is read below, so the value must have been
        // written by this call and not by the destructor.
        game.Shutdown();
        PrefsStore after(dir.File("data"));
        after.Load();
        EXPECT_EQ(after.GetInt("isRated"), 1) << "saved on the quit path";
    }
}

// A process that dies without its quit save (the display lost, a kill) keeps what was written
// before the frame it died in: no pause or quit needed.
TEST(GameTest, WritesReachTheDiskAtTheEndOfTheirFrame) {
    TempDir dir;
    Game game(Options(dir));
    // Gets the first frame's own writes out of the way before the generation is noted.
    game.engine().Frame();
    game.store().SetInt("Task0", 1);
    game.store().SetString("Sound", "False");
    // Read after both setters: had they saved by themselves, the next frame would have nothing
    // left to save and the count would not rise. From generation n, two keys and one frame must
    // give n + 1, not n + 2.
    const uint64_t before = game.store().generation();
    game.engine().Frame();
    EXPECT_EQ(game.store().generation(), before + 1) << "the frame's writes make one save";
    PrefsStore disk(dir.File("data"));
    disk.Load();
    EXPECT_EQ(disk.GetInt("Task0"), 1);
    EXPECT_EQ(disk.GetString("Sound"), "False");
}

// The first launch's setup writes half a dozen keys in one frame; phone flash is slow to sync.
TEST(GameTest, AFirstLaunchSavesOnceInItsFirstFrameThatWrites) {
    TempDir dir;
    Game game(Options(dir));
    // A new folder starts at generation 0, and the loop stops after the first frame that saves. If
    // six keys were saved one by one in that frame, the count would be 6. The limit of 600 frames
    // ends the loop when nothing is ever written, and the check then fails on 0.
    for (int i = 0; i < 600 && game.store().generation() == 0; ++i) game.engine().Frame();
    EXPECT_EQ(game.store().generation(), 1u);
}

TEST(GameTest, StartsAtBuildIndexZeroWithoutProblems) {
    TempDir dir;
    Game game(Options(dir));
    EXPECT_TRUE(game.startProblems().empty());
    EXPECT_EQ(game.engine().scenes().activeSceneBuildIndex(), 0);
    EXPECT_NE(game.host(), nullptr);
}

struct ScenarioErrorCase {
    const char* script;
    const char* expected;  // part of the one error line
};

TEST(ScenarioTest, StopsAtTheFirstBadLineAndNamesIt) {
    const ScenarioErrorCase cases[] = {
        {"wait-frames 1\nfly away\n", "scenario:2: unknown command 'fly'"},
        {"# comment\n\nclick Nowhere/Button\n", "scenario:3: no object at 'Nowhere/Button'"},
        {"expect scene Gameplay\nwait-frames 1\n",
         "scenario:1: active scene is 'Splash', expected 'Gameplay'"},
        {"key-down Hyperspace\n", "scenario:1: unknown key 'Hyperspace'"},
        {"wait soon\n", "scenario:1: expected seconds"},
        {"call LevelLoader:LoadLevel NoSuchMethod\n",
         "LoadLevel has no registered method 'NoSuchMethod'"},
        {"expect field LevelLoader:LoadLevel Delay 4\n", "LevelLoader:LoadLevel.Delay is 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        // Each script gets a new game, so it starts from the Splash scene whatever the previous
        // one did.
        Game game(Options(dir));
        std::ostringstream out;
        Scenario s(game, out);
        const ScenarioResult r = s.RunText(c.script);
        EXPECT_FALSE(r.ok);
        // One error even where more commands follow the bad line. It is an ASSERT because the next
        // line indexes the first error.
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_NE(r.errors[0].find(c.expected), std::string::npos) << r.errors[0];
    }
}

TEST(ScenarioTest, PrintsStateAndChecksIt) {
    TempDir dir;
    Game game(Options(dir));
    std::ostringstream out;
    Scenario s(game, out);
    // The frame of waiting lets the requested level become active before it is checked. Splash is
    // index 0, so the next level prints as "scene Main (1)".
    const ScenarioResult r = s.RunText(
        "call LevelLoader:LoadLevel nextLevel\n"
        "wait-frames 1\n"
        "expect scene Main\n"
        "print scene\n"
        "print object Canvas/Title\n"
        "expect timescale 1\n");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_NE(out.str().find("scene Main (1)"), std::string::npos);
    EXPECT_NE(out.str().find("\"path\": \"Canvas/Title\""), std::string::npos);
}

}  // namespace
}  // namespace sh::test
