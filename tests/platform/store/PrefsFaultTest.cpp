// Failing writes, flushes and renames: the save says so, nothing on disk gets worse, and the
// progress waits in memory for the next save.
#include "platform/store/PrefsStore.h"
#include "platform/store/PrefsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sh {
namespace {

using test::Op;

class PrefsFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.Load();
        store.SetInt("Cash", 100);
        store.SetString("Gun", "Unlocked");
        ASSERT_TRUE(store.Save());
        store.SetInt("Cash", 200);
        store.SetString("Gun", "Locked");
    }
    void ExpectOnDisk(int cash, const char* gun) {
        PrefsStore fresh(dir.Path());
        LoadResult r = fresh.Load();
        EXPECT_TRUE(r.movedAside.empty());
        EXPECT_EQ(fresh.GetInt("Cash"), cash);
        EXPECT_EQ(fresh.GetString("Gun"), gun);
    }
    test::CapturedLog log;
    test::PrefsDir dir;
    test::FaultyFileSystem fs;
    PrefsStore store{dir.Path(), &fs};
};

TEST_F(PrefsFaultTest, FailedSaveLeavesOldFileAndRetriesLater) {
    struct Case {
        Op op;
        int err;
    };
    const Case cases[] = {
        {Op::Create, EROFS}, {Op::Write, ENOSPC},  {Op::Fsync, EIO},
        {Op::Close, EIO},    {Op::Rename, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(test::OpName(c.op)) + " fails with " + std::strerror(c.err));
        const uint64_t generation = store.generation();
        fs.Fail(c.op, c.err);
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.SaveIfDirty());
        EXPECT_TRUE(store.dirty());
        EXPECT_EQ(store.generation(), generation);
        EXPECT_TRUE(log.Mentions(dir.Path() + "/prefs.json", std::strerror(c.err)));
        EXPECT_TRUE(dir.NamesStartingWith("prefs.json.tmp-").empty());
        ExpectOnDisk(100, "Unlocked");

        fs.Heal();
        EXPECT_TRUE(store.SaveIfDirty());
        EXPECT_FALSE(store.dirty());
        ExpectOnDisk(200, "Locked");
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"prefs.json", "prefs.json.bak"}));

        // Back to the state the next case starts from.
        store.SetInt("Cash", 100);
        store.SetString("Gun", "Unlocked");
        ASSERT_TRUE(store.Save());
        store.SetInt("Cash", 200);
        store.SetString("Gun", "Locked");
    }
}

TEST_F(PrefsFaultTest, FolderFlushFailureCountsAsFailedSave) {
    // The new file is in place but might not outlive a power cut, so the store saves again.
    fs.Fail(Op::FsyncDir, EIO);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.dirty());
    EXPECT_TRUE(log.Mentions(dir.Path(), std::strerror(EIO)));
    fs.Heal();
    EXPECT_TRUE(store.SaveIfDirty());
    ExpectOnDisk(200, "Locked");
    // Both saves wrote newer generations than the first one, so no load prefers an old file.
    EXPECT_EQ(store.generation(), 3u);
}

TEST_F(PrefsFaultTest, WithoutHardLinksTheBackupIsStillKept) {
    fs.Fail(Op::Link, EPERM);
    ASSERT_TRUE(store.Save());
    ExpectOnDisk(200, "Locked");
    PrefsStore backupOnly(dir.Path());
    std::filesystem::remove(dir.File("prefs.json"));
    backupOnly.Load();
    EXPECT_EQ(backupOnly.GetInt("Cash"), 100);
}

TEST_F(PrefsFaultTest, MissingFolderThatCannotBeCreatedFailsCleanly) {
    test::FaultyFileSystem denied;
    PrefsStore elsewhere(dir.File("new/folder"), &denied);
    elsewhere.Load();
    elsewhere.SetInt("Cash", 5);
    denied.Fail(Op::MakeDir, EACCES);
    EXPECT_FALSE(elsewhere.Save());
    EXPECT_TRUE(elsewhere.dirty());
    EXPECT_TRUE(log.Mentions(dir.File("new/folder"), std::strerror(EACCES)));
    denied.Heal();
    EXPECT_TRUE(elsewhere.Save());
}

}  // namespace
}  // namespace sh
