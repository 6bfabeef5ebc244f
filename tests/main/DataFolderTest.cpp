// The data folder from the front end's side: one copy of the game at a time, --fresh-data that
// only ever removes the game's own files, and a last save that fails being said, not hidden.
#include "main/Game.h"
#include "platform/store/PrefsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace sh::test {
namespace {

namespace fs = std::filesystem;

// Starts real Game objects on throwaway folders and reads how each start went from startStatus and
// startError. Options gives a game that echoes no log and starts no scene, leaving the data folder
// and the store as the things under test. The folder must be put into its state before the
// constructor runs, since the lock is taken and fresh data cleared there. A lock that cannot be
// had gives status 1, a refused fresh-data request gives 2. The last two tests look at the end of
// a run instead: a save that fails, and a run told to write nothing.
GameOptions Options(const std::string& dataDir) {
    GameOptions o;
    o.assetsDir = AssetsDir();
    o.dataDir = dataDir;
    o.echoLog = false;
    o.startFirstScene = false;
    return o;
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// next line runs. The parent folder must exist already: a failed open goes unnoticed here.
void Touch(const std::string& path, const std::string& text = "x") {
    std::ofstream(path) << text;
}

TEST(DataFolderTest, SecondCopyOnTheSameFolderIsRefusedUntilTheFirstQuits) {
    TempDir dir;
    const std::string data = dir.File("data");
    {
        Game first(Options(data));
        ASSERT_TRUE(first.startError().empty()) << first.startError();
        // Refusal leaves a constructed object rather than an exception, so its status and error
        // can still be read while the first game holds the folder.
        Game second(Options(data));
        EXPECT_EQ(second.startStatus(), 1);
        EXPECT_NE(second.startError().find("another copy of the game"), std::string::npos)
            << second.startError();
    }
    // No explicit Shutdown came before this: leaving the block destroyed the first game, and that
    // alone must free the folder.
    Game again(Options(data));
    EXPECT_TRUE(again.startError().empty()) << again.startError();
}

// A lock that cannot be taken used to be only a warning: two copies then played on one folder.
TEST(DataFolderTest, ALockThatCannotBeTakenStopsTheGameNamingTheFolder) {
    struct Case {
        const char* label;
        std::function<void(const std::string&)> make;  // given the lock's path
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& lock) { fs::create_directories(lock); },
         "it is a folder"},
        {"a link to a file",
         [](const std::string& lock) {
             // The link leads to an ordinary file, so the refusal has to come from the link itself
             // and not from what it points at.
             Touch(lock + "-real");
             fs::create_symlink(lock + "-real", lock);
         },
         "symbolic link"},
        {"a dangling link",
         [](const std::string& lock) { fs::create_symlink(lock + "-gone", lock); },
         "symbolic link"},
        {"a FIFO", [](const std::string& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string data = dir.File("data");
        // Made first because the links and the FIFO need an existing parent folder.
        fs::create_directories(data);
        // An ASSERT inside a row's function returns from that function only; the checks below
        // still run after it.
        c.make(data + "/prefs.lock");
        Game game(Options(data));
        EXPECT_EQ(game.startStatus(), 1);
        EXPECT_NE(game.startError().find("data folder " + data), std::string::npos)
            << game.startError();
        EXPECT_NE(game.startError().find(c.reason), std::string::npos) << game.startError();
        EXPECT_FALSE(fs::exists(data + "/prefs.json")) << "nothing was played or saved";
    }
}

TEST(DataFolderTest, FreshDataRemovesOnlyTheGamesOwnFiles) {
    struct Case {
        const char* label;
        std::function<void(const std::string&)> make;  // given the data folder's path
        bool refused;
    };
    const Case cases[] = {
        {"the game's files only",
         [](const std::string& d) {
             fs::create_directories(d);
             for (const char* name : {"prefs.json", "prefs.json.bak", "prefs.lock",
                                      "prefs.corrupt-20240101T000000", "sneakhouse.log"}) {
                 Touch(d + "/" + name);
             }
         },
         false},
        {"nothing there yet", [](const std::string&) {}, false},
        {"a file of the player's",
         [](const std::string& d) {
             fs::create_directories(d);
             // A lone prefs.json would be accepted, as the first row shows; the one foreign file
             // beside it turns the whole request down.
             Touch(d + "/prefs.json");
             Touch(d + "/holiday.jpg");
         },
         true},
        {"a plain file instead of a folder", [](const std::string& d) { Touch(d); }, true},
        {"a symbolic link to a folder",
         [](const std::string& d) {
             // The real folder holds nothing but a game file, so its contents give no ground for
             // refusal and only the link does.
             fs::create_directories(d + "-real");
             Touch(d + "-real/prefs.json");
             fs::create_directory_symlink(d + "-real", d);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string data = dir.File("data");
        c.make(data);
        GameOptions o = Options(data);
        o.freshData = true;
        Game game(o);
        if (c.refused) {
            EXPECT_EQ(game.startStatus(), 2);
            EXPECT_FALSE(game.startError().empty());
            // Whatever was there is still there.
            EXPECT_TRUE(fs::exists(fs::symlink_status(data)));
            // Only the symbolic link row makes this folder. Looking at the real path shows whether
            // anything was deleted through the link.
            if (fs::exists(data + "-real")) {
                EXPECT_TRUE(fs::exists(data + "-real/prefs.json"));
            }
        } else {
            EXPECT_TRUE(game.startError().empty()) << game.startError();
            // The new game may already have made its own lock or log, so the check uses a planted
            // name that a clean start has no reason to create.
            EXPECT_FALSE(fs::exists(data + "/prefs.corrupt-20240101T000000"));
            EXPECT_TRUE(game.store().entries().empty());
        }
    }
}

TEST(DataFolderTest, FreshDataWithoutADataFolderIsRefused) {
    // Built by hand because the helper above fills in dataDir, the very option that has to stay
    // unset.
    GameOptions o;
    o.assetsDir = AssetsDir();
    o.freshData = true;
    o.echoLog = false;
    Game game(o);
    EXPECT_EQ(game.startStatus(), 2);
}

TEST(DataFolderTest, FailedLastSaveIsReportedAsLostProgress) {
    TempDir dir;
    const std::string data = dir.File("data");
    Game game(Options(data));
    // Leaves an unsaved change, so that Shutdown has something to write.
    game.store().SetInt("Task0", 1);
    // The folder disappears under the game and a file takes its name: nothing can be saved.
    fs::remove_all(data);
    // With a file in its place the folder can neither be written into nor created again, as a
    // merely missing folder could be.
    Touch(data);
    // Called directly because its result is what is tested; a destructor could not return one.
    EXPECT_FALSE(game.Shutdown());
    EXPECT_NE(game.store().lastError().find("the progress of this run is lost"), std::string::npos)
        << game.store().lastError();
}

TEST(DataFolderTest, ValidationRunWritesNothing) {
    TempDir dir;
    const std::string data = dir.File("data");
    GameOptions o = Options(data);
    o.writesFiles = false;
    {
        Game game(o);
        // Without a pending change, a run that saves nothing would prove little.
        game.store().SetInt("Task0", 1);
    }
    // Checked after the game is gone, so both its start and its closing save are covered. Even an
    // empty folder would fail this.
    EXPECT_FALSE(fs::exists(data));
}

}  // namespace
}  // namespace sh::test
