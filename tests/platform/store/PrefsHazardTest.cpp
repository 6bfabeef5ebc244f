// Hazards around the progress file that are not damage: a file that cannot be read for a while,
// an entry that is no file at all, another program writing the same folder, a count at its top,
// a last save that fails. None of them may cost the player a save that was good.
#include "platform/store/PrefsFormat.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/PrefsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace sh {
namespace {

using test::Op;
using test::ReadBytes;
using test::WriteBytes;

class PrefsHazardTest : public ::testing::Test {
protected:
    // A saved game: Cash 100 and Gun "Unlocked" in prefs.json.
    void SaveEarlierRun() {
        // Uses the real file system and not fs, so a fault set by a test cannot spoil the
        // preparation.
        PrefsStore earlier(dir.Path());
        earlier.Load();
        earlier.SetInt("Cash", 100);
        earlier.SetString("Gun", "Unlocked");
        ASSERT_TRUE(earlier.Save());
    }
    test::CapturedLog log;
    test::PrefsDir dir;
    test::FaultyFileSystem fs;
};

// A read error says nothing about the contents, so the file is neither moved aside nor written
// over. Changes are held in memory until a save can read the file, and then they are laid over
// what it holds.
TEST_F(PrefsHazardTest, FileThatCannotBeReadNowIsLeftInPlaceAndMergedOnceReadable) {
    for (int err : {EACCES, EMFILE, EIO}) {
        SCOPED_TRACE(std::strerror(err));
        dir.Clear();
        SaveEarlierRun();
        const std::string main = dir.File("prefs.json");
        const std::string bytes = ReadBytes(main);

        // Only the store's reads go through fs. The test's own ReadBytes still works, which is how
        // it can compare the bytes while the fault lasts.
        fs.FailOnly(Op::Read, main, err);
        PrefsStore store(dir.Path(), &fs);
        LoadResult r = store.Load();
        EXPECT_TRUE(r.movedAside.empty());
        EXPECT_EQ(r.unreadable, std::vector<std::string>{main});
        EXPECT_TRUE(log.Mentions(main, std::strerror(err)));
        EXPECT_EQ(store.GetInt("Cash"), 0);  // plays on from memory

        store.SetInt("Stars", 2);
        // The file holds 100 for this key; the later merge must keep this newer value. Gun is not
        // touched here, so it can only come back from the file.
        store.SetInt("Cash", 150);
        store.DeleteKey("Missing");
        EXPECT_FALSE(store.Save());  // still unreadable: never written over
        EXPECT_EQ(ReadBytes(main), bytes);
        EXPECT_TRUE(dir.NamesStartingWith("prefs.corrupt-").empty());

        fs.Heal();
        // This save reads the file first and merges: Cash 150 and Stars 2 from memory, Gun from
        // the file.
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(store.GetString("Gun"), "Unlocked");  // the file's progress came back
        PrefsStore reloaded(dir.Path());
        reloaded.Load();
        EXPECT_EQ(reloaded.GetInt("Cash"), 150);
        EXPECT_EQ(reloaded.GetInt("Stars"), 2);
        EXPECT_EQ(reloaded.GetString("Gun"), "Unlocked");
    }
}

TEST_F(PrefsHazardTest, NewGameWipeWhileUnreadableStillWipesTheFileOnceReadable) {
    SaveEarlierRun();
    fs.FailOnly(Op::Read, dir.File("prefs.json"), EACCES);
    PrefsStore store(dir.Path(), &fs);
    store.Load();
    // The wipe has to be remembered along with the single writes. If the merge only added the
    // file's keys to memory, Cash 100 would return after a new game was started.
    store.DeleteAll();
    store.SetInt("Level", 1);
    fs.Heal();
    ASSERT_TRUE(store.Save());
    PrefsStore reloaded(dir.Path());
    reloaded.Load();
    EXPECT_FALSE(reloaded.HasKey("Cash"));
    EXPECT_EQ(reloaded.GetInt("Level"), 1);
}

TEST_F(PrefsHazardTest, EntriesThatAreNoFileAreSetAsideWithoutBlockingOrFollowing) {
    // Lies in the same folder, so dir.Clear() removes it between cases and only the symbolic link
    // case has it.
    const std::string outside = dir.File("elsewhere.txt");
    struct Case {
        const char* label;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"symbolic link",
         [&](const std::string& p) {
             WriteBytes(outside, "not the game's");
             std::filesystem::create_symlink(outside, p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dir.Clear();
        c.make(dir.File("prefs.json"));
        PrefsStore store(dir.Path());
        LoadResult r = store.Load();  // a FIFO would block here for ever if opened plainly
        EXPECT_EQ(r.source, LoadSource::Fresh);
        EXPECT_EQ(r.movedAside.size(), 1u);
        store.SetInt("Cash", 5);
        ASSERT_TRUE(store.Save());
        // symlink_status does not follow links, so a link to a regular file would fail here: the
        // save must have put a real file under the name.
        EXPECT_TRUE(std::filesystem::is_regular_file(
            std::filesystem::symlink_status(dir.File("prefs.json"))));
        // Writing through the link would have changed this file, which does not belong to the
        // game.
        if (std::filesystem::exists(outside)) {
            EXPECT_EQ(ReadBytes(outside), "not the game's");
        }
    }
}

// Seven files wait under the corrupt prefix and there is no main file. By age the good save would
// be the first to go, so pruning has to look at the contents and drop junk instead.
TEST_F(PrefsHazardTest, PruneNeverDeletesAValidSaveAndNamesWhatItRemoves) {
    SaveEarlierRun();
    const std::string good = ReadBytes(dir.File("prefs.json"));
    std::filesystem::remove(dir.File("prefs.json"));
    // The oldest name holds a good save (restored by hand, or set aside by an older build).
    WriteBytes(dir.File("prefs.corrupt-20200101T000000"), good);
    for (int i = 1; i <= 6; ++i) {
        WriteBytes(dir.File("prefs.corrupt-2021010" + std::to_string(i) + "T000000"), "junk");
    }
    PrefsStore store(dir.Path());
    LoadResult r = store.Load();
    EXPECT_TRUE(std::filesystem::exists(dir.File("prefs.corrupt-20200101T000000")));
    // Keeps the loop below from passing without a single check.
    ASSERT_FALSE(r.prunedCorrupt.empty());
    for (const std::string& path : r.prunedCorrupt) {
        EXPECT_TRUE(log.Mentions("removed", path)) << path;
    }
}

// The generation cannot grow past the top of uint64_t: one more wraps to 0, which would lose
// against every file on disk.
TEST_F(PrefsHazardTest, NewestSaveWinsAtTheTopOfTheCount) {
    const uint64_t top = std::numeric_limits<uint64_t>::max();
    WriteBytes(dir.File("prefs.json.bak"), prefs::Encode(top - 2, {{"Cash", int32_t{1}}}));
    WriteBytes(dir.File("prefs.json"), prefs::Encode(top - 1, {{"Cash", int32_t{2}}}));
    // The main file starts at top - 1, so there is just one higher number left for three saves.
    // Each round opens a new store, so it must find the value of the round before by the files
    // alone.
    for (int cash = 3; cash <= 5; ++cash) {
        PrefsStore store(dir.Path());
        store.Load();
        EXPECT_EQ(store.GetInt("Cash"), cash - 1);
        store.SetInt("Cash", cash);
        ASSERT_TRUE(store.Save());
    }
    PrefsStore last(dir.Path());
    last.Load();
    EXPECT_EQ(last.GetInt("Cash"), 5);
}

// The first store loaded before the second one saved, so it knows nothing of Cash 999. Its save
// must notice the new main file and keep those exact bytes as the backup.
TEST_F(PrefsHazardTest, MainFileWrittenByAnotherCopyIsKeptAsTheBackup) {
    SaveEarlierRun();
    PrefsStore first(dir.Path());
    first.Load();
    PrefsStore second(dir.Path());
    second.Load();
    second.SetInt("Cash", 999);
    ASSERT_TRUE(second.Save());
    const std::string othersFile = ReadBytes(dir.File("prefs.json"));

    first.SetInt("Stars", 1);
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(ReadBytes(dir.File("prefs.json.bak")), othersFile);
    EXPECT_TRUE(log.Mentions("changed by another program"));
}

TEST_F(PrefsHazardTest, LastSaveThatFailsSaysTheRunIsLost) {
    PrefsStore store(dir.Path(), &fs);
    store.Load();
    store.SetInt("Cash", 1);
    fs.Fail(Op::Write, ENOSPC);
    EXPECT_FALSE(store.Save(SaveAttempt::Last));
    EXPECT_NE(store.lastError().find("the progress of this run is lost"), std::string::npos);
    // A last attempt has no later one to wait for, so the message must not promise it.
    EXPECT_EQ(store.lastError().find("next save"), std::string::npos);
    fs.Heal();
    EXPECT_TRUE(store.Save());
    // A save that succeeds clears the error of the failed one.
    EXPECT_TRUE(store.lastError().empty());
}

// A read-only parent makes mkdir below it fail with EROFS; the folder under it is then missing,
// which is only the symptom.
class ReadOnlyParent : public test::FaultyFileSystem {
public:
    explicit ReadOnlyParent(std::string parent) : parent_(std::move(parent)) {}
    // Returns an errno value, as the store expects from MakeDir. Only the parent itself reports
    // EROFS.
    int MakeDir(const std::string& path) override {
        if (path == parent_) return EROFS;
        // rfind from position 0 tests for a prefix. The added slash keeps a neighbour such as
        // "ro2" from counting as a folder below "ro".
        if (path.rfind(parent_ + "/", 0) == 0) return ENOENT;
        return FaultyFileSystem::MakeDir(path);
    }

private:
    std::string parent_;
};

// Making ro/a/b can meet both EROFS for ro and ENOENT for the folders below it. The message has to
// carry the first, since the second would send the player looking for a missing folder.
TEST_F(PrefsHazardTest, DataFolderThatCannotBeMadeNamesTheRealCause) {
    ReadOnlyParent ro(dir.File("ro"));
    PrefsStore store(dir.File("ro/a/b"), &ro);
    store.Load();
    store.SetInt("Cash", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_NE(store.lastError().find(std::strerror(EROFS)), std::string::npos) << store.lastError();
}

}  // namespace
}  // namespace sh
