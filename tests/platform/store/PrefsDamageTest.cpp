// Damaged files on disk: whatever the bytes, the store loads the right state, keeps the damaged
// bytes aside untouched and never piles up more than the last few.
#include "platform/store/PrefsFormat.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/PrefsTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <random>
#include <set>

namespace sh {
namespace {

using nlohmann::json;
using test::CapturedLog;
using test::PrefsDir;
using test::ReadBytes;
using test::WriteBytes;

// A small real save history: generation 1 (Stars 3) is the backup, generation 2 (Stars 4) the main.
struct GoodFiles {
    std::string main;
    std::string backup;
};

// Built on the first call and then shared by every test here, so the files are written once. The
// first save leaves generation 1 as the main file; the second puts generation 2 in its place and
// keeps the first as the backup.
const GoodFiles& Good() {
    static const GoodFiles files = [] {
        PrefsDir dir;
        PrefsStore store(dir.Path());
        store.Load();
        store.SetInt("Stars", 3);
        store.SetString("Name", "潜行");
        store.Save();
        store.SetInt("Stars", 4);
        store.SetFloat("Volume", 0.5f);
        store.Save();
        return GoodFiles{ReadBytes(store.MainPath()), ReadBytes(store.BackupPath())};
    }();
    return files;
}

// Re-signs an edited document, so only its contents are wrong.
std::string Forge(const std::function<void(json&)>& edit) {
    // A fresh parse for each call, so an edit never reaches the shared bytes from Good().
    json doc = json::parse(Good().main);
    edit(doc);
    char sum[9];
    // The checksum covers the generation and the compact dump of the entries, not the indented
    // text, so it has to be taken after the edit. Eight hex digits and the terminating zero fill
    // sum exactly.
    std::snprintf(sum, sizeof sum, "%08x",
                  prefs::Checksum(doc.value("generation", uint64_t{2}), doc["entries"].dump()));
    doc["checksum"] = sum;
    return doc.dump(2);
}

// The numeric values matter: Damage::onlyBackupState is compared with them, so Good is 0, Absent 1
// and Damaged 2.
enum class BackupState { Good, Absent, Damaged };
constexpr BackupState kAllBackupStates[] = {BackupState::Good, BackupState::Absent,
                                            BackupState::Damaged};

// One broken main file. The label only names it in failure messages; onlyBackupState is a
// BackupState as a number, or -1 for a case that is tried with each of them.
struct Damage {
    std::string label;
    std::string bytes;
    // The long per-offset series take turns over the backup states; the rest meet them all.
    int onlyBackupState = -1;
};

std::vector<Damage> DamagedMainFiles() {
    const std::string& good = Good().main;
    std::vector<Damage> out;
    out.push_back({"empty", ""});
    // Starts at 1 because the empty file is already listed, and stops one byte short of the whole
    // file. Length 4 gives 4 % 3 = 1, so that cut is tried only with the backup absent.
    for (size_t n = 1; n < good.size(); ++n) {
        out.push_back({"truncated to " + std::to_string(n), good.substr(0, n), int(n % 3)});
    }
    // Byte n has bit n % 8 flipped: at offset 10 that is bit 2, an XOR with 4. No single flip
    // turns a space or newline into other JSON whitespace, so a flip between tokens is damage as
    // well.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string flipped = good;
        flipped[n] = static_cast<char>(flipped[n] ^ (1 << (n % 8)));
        out.push_back(
            {"bit " + std::to_string(n % 8) + " flipped at " + std::to_string(n), flipped});
    }
    // A fixed seed, and the standard fixes the sequence of mt19937, so a failing run can be
    // repeated with the same bytes.
    std::mt19937 rng(1234);
    std::string noise(300, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    out.push_back({"random bytes", noise});
    out.push_back({"zero bytes", std::string(64, '\0')});
    out.push_back({"text", "progress: lots"});
    // A parser that calls itself for each bracket would go 100000 calls deep on this one.
    out.push_back({"deep nesting", std::string(100000, '[')});
    // All valid JSON, so these get past the parser and have to be refused for their shape.
    for (const char* doc : {"{}", "[]", "null", "\"prefs\"", "42"}) out.push_back({doc, doc});
    // Not made with Forge, which would put the right checksum back.
    json wrongSum = json::parse(good);
    wrongSum["checksum"] = "00000000";
    out.push_back({"wrong checksum", wrongSum.dump(2)});
    // From here on the checksum fits, so only the checks on the contents can refuse the file.
    // Index 1 is the int entry Stars, index 2 the float entry Volume.
    out.push_back({"int holding text", Forge([](json& d) { d["entries"][1]["value"] = "4"; })});
    // One more than the largest int32_t, 2147483647; a plain narrowing would usually turn it into
    // a negative count.
    out.push_back(
        {"int out of range", Forge([](json& d) { d["entries"][1]["value"] = 2147483648LL; })});
    // Volume really is 0.5f, yet a JSON fraction is not the form a float entry is stored in, so
    // even the right number is refused.
    out.push_back(
        {"float holding a fraction", Forge([](json& d) { d["entries"][2]["value"] = 0.5; })});
    out.push_back({"unknown kind", Forge([](json& d) { d["entries"][1]["kind"] = "bool"; })});
    out.push_back(
        {"repeated key", Forge([](json& d) { d["entries"].push_back(d["entries"][1]); })});
    out.push_back({"extra field", Forge([](json& d) { d["entries"][1]["note"] = 1; })});
    out.push_back({"upper-case hex", Forge([](json& d) {
                       d["entries"][1].erase("key");
                       d["entries"][1]["keyHex"] = "4B";
                   })});
    out.push_back({"newer version", Forge([](json& d) { d["version"] = 2; })});
    out.push_back({"wrong magic", Forge([](json& d) { d["magic"] = "other-game"; })});
    // Forge reads -2 as uint64_t, which wraps to 18446744073709551614. A reader that wrapped it
    // the same way would find a matching checksum and a generation that beats any ordinary backup.
    out.push_back({"negative generation", Forge([](json& d) { d["generation"] = -2; })});
    return out;
}

class PrefsDamageTest : public ::testing::Test {
protected:
    CapturedLog log;
    PrefsDir dir;
};

// Runs each damaged main against the backup states and checks three things per case: what was
// loaded, which bytes were set aside with a warning, and that the damaged main is gone from its
// name.
TEST_F(PrefsDamageTest, DamagedMainFallsBackToBackupOrFreshAndIsKeptAside) {
    const std::string damagedBackup = "{\"magic\": \"sneakhouse-prefs\", \"ver";
    std::vector<std::string> failures;
    // Failures are collected instead of reported one by one, since a single mistake could
    // otherwise print a message for each of the many offsets.
    auto fail = [&](const std::string& label, BackupState b, const std::string& what) {
        failures.push_back(label + " / backup " + std::to_string(static_cast<int>(b)) + ": " +
                           what);
    };
    for (const Damage& damage : DamagedMainFiles()) {
        for (BackupState b : kAllBackupStates) {
            if (damage.onlyBackupState >= 0 && static_cast<int>(b) != damage.onlyBackupState) {
                continue;
            }
            // Without this, files set aside in the previous case would still be in the folder.
            dir.Clear();
            WriteBytes(dir.File("prefs.json"), damage.bytes);
            if (b == BackupState::Good) WriteBytes(dir.File("prefs.json.bak"), Good().backup);
            if (b == BackupState::Damaged) WriteBytes(dir.File("prefs.json.bak"), damagedBackup);

            PrefsStore store(dir.Path());
            LoadResult r = store.Load();
            // The backup is generation 1, so falling back to it means Stars 3 and not the 4 of the
            // main file.
            if (b == BackupState::Good) {
                if (r.source != LoadSource::Backup || store.GetInt("Stars") != 3 ||
                    store.GetString("Name") != "潜行" || r.generation != 1) {
                    fail(damage.label, b, std::string("loaded ") + ToString(r.source));
                }
            } else if (r.source != LoadSource::Fresh || store.HasKey("Stars")) {
                fail(damage.label, b, std::string("not fresh but ") + ToString(r.source));
            }

            // A multiset, so the order of the paths does not matter but two files with equal bytes
            // would both have to be there.
            std::multiset<std::string> expectedAside = {damage.bytes};
            if (b == BackupState::Damaged) expectedAside.insert(damagedBackup);
            std::multiset<std::string> aside;
            for (const std::string& path : r.movedAside) {
                aside.insert(ReadBytes(path));
                if (path.find("/prefs.corrupt-") == std::string::npos) fail(damage.label, b, path);
                if (!log.Mentions("damaged", path)) fail(damage.label, b, "no warning for " + path);
            }
            if (aside != expectedAside) fail(damage.label, b, "bytes set aside differ");
            if (std::filesystem::exists(dir.File("prefs.json"))) {
                fail(damage.label, b, "damaged main left in place");
            }
        }
    }
    // The streamed part runs only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
}

TEST_F(PrefsDamageTest, NewestValidFileWins) {
    struct Case {
        const char* label;
        std::string main, backup;
        LoadSource source;
        int stars;
        size_t movedAside;
        uint64_t generation;  // the next save outranks every valid file
    };
    // In the second case the two files are swapped, so the backup holds generation 2 and must win
    // with Stars 4, though neither file is damaged. In the last case the main file exists but is
    // empty, which counts as damage: one file is moved aside.
    const Case cases[] = {
        {"both good", Good().main, Good().backup, LoadSource::Main, 4, 0, 2},
        {"main older than backup", Good().backup, Good().main, LoadSource::Backup, 4, 0, 2},
        {"backup damaged", Good().main, "garbage", LoadSource::Main, 4, 1, 2},
        {"only backup", "", Good().backup, LoadSource::Backup, 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dir.Clear();
        WriteBytes(dir.File("prefs.json"), c.main);
        WriteBytes(dir.File("prefs.json.bak"), c.backup);
        PrefsStore store(dir.Path());
        LoadResult r = store.Load();
        EXPECT_EQ(r.source, c.source);
        EXPECT_EQ(store.GetInt("Stars"), c.stars);
        EXPECT_EQ(r.movedAside.size(), c.movedAside);
        EXPECT_EQ(store.generation(), c.generation);
    }
}

// After a recovery the backup is the only good file, so the next save must write a new main
// without replacing that backup by anything worse.
TEST_F(PrefsDamageTest, RecoveryRewritesMainAndKeepsTheGoodBackup) {
    WriteBytes(dir.File("prefs.json"), "torn");
    WriteBytes(dir.File("prefs.json.bak"), Good().backup);
    PrefsStore store(dir.Path());
    ASSERT_EQ(store.Load().source, LoadSource::Backup);
    EXPECT_TRUE(store.dirty());  // so the pause or quit save puts a good main back
    ASSERT_TRUE(store.SaveIfDirty());
    EXPECT_EQ(ReadBytes(store.BackupPath()), Good().backup);
    PrefsStore next(dir.Path());
    EXPECT_EQ(next.Load().source, LoadSource::Main);
    EXPECT_EQ(next.GetInt("Stars"), 3);
}

TEST_F(PrefsDamageTest, UnreadableMainIsMovedAsideToo) {
    // A folder under the file's name; it is moved aside as it is, which frees the name for the
    // save below.
    std::filesystem::create_directory(dir.File("prefs.json"));  // cannot be read as a file
    WriteBytes(dir.File("prefs.json.bak"), Good().backup);
    PrefsStore store(dir.Path());
    LoadResult r = store.Load();
    EXPECT_EQ(r.source, LoadSource::Backup);
    ASSERT_EQ(r.movedAside.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(r.movedAside[0]));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PrefsStore(dir.Path()).Load().source, LoadSource::Main);
}

class PrefsCorruptRetentionTest : public PrefsDamageTest {
protected:
    static constexpr int64_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC
    // Acts as one start of the game that finds a damaged main. Each call makes a new store, but
    // all share fs and so the clock set there.
    LoadResult LoadDamaged(const std::string& bytes) {
        WriteBytes(dir.File("prefs.json"), bytes);
        PrefsStore store(dir.Path(), &fs);
        return store.Load();
    }
    std::set<std::string> CorruptContents() {
        std::set<std::string> out;
        for (const std::string& name : dir.NamesStartingWith("prefs.corrupt-")) {
            out.insert(ReadBytes(dir.File(name)));
        }
        return out;
    }
    test::FaultyFileSystem fs;
};

TEST_F(PrefsCorruptRetentionTest, NamesNeverCollideAndOnlyTheLastFewAreKept) {
    fs.SetNow(kNow);
    // Takes the name that the clock set above would give, so the next damaged file has to add a
    // counter instead of replacing it.
    WriteBytes(dir.File("prefs.corrupt-20231114T221320"), "from an earlier run");

    LoadResult first = LoadDamaged("damaged 0");
    ASSERT_EQ(first.movedAside.size(), 1u);
    EXPECT_EQ(first.movedAside[0], dir.File("prefs.corrupt-20231114T221320-1"));
    EXPECT_EQ(ReadBytes(dir.File("prefs.corrupt-20231114T221320")), "from an earlier run");

    // Twelve in the same second: counters pass 9, which must still sort after 2.
    for (int i = 1; i < 12; ++i) LoadDamaged("damaged " + std::to_string(i));
    // Thirteen files have been set aside by now, counting the earlier run's. The last five carry
    // the counters 8 to 12; sorted as plain text, 10 would come before 8 and the wrong files would
    // go. A freed low counter must not be used again either, as that file would look old.
    EXPECT_EQ(dir.NamesStartingWith("prefs.corrupt-").size(), PrefsStore::kKeptCorruptFiles);
    EXPECT_EQ(CorruptContents(), (std::set<std::string>{"damaged 7", "damaged 8", "damaged 9",
                                                        "damaged 10", "damaged 11"}));

    // A later second starts a new name without a counter.
    fs.SetNow(kNow + 1);
    EXPECT_EQ(LoadDamaged("damaged 12").movedAside[0], dir.File("prefs.corrupt-20231114T221321"));
    // With damaged 12 added, the five kept are 8 to 12, so 7 is the one to go.
    EXPECT_EQ(CorruptContents().count("damaged 7"), 0u);
}

TEST_F(PrefsCorruptRetentionTest, ClockSetBackDoesNotDropTheFileJustSetAside) {
    fs.SetNow(kNow);
    for (int i = 0; i < 5; ++i) LoadDamaged("damaged " + std::to_string(i));
    // A day back, so the new file's name sorts before the five already there. Pruning by name
    // alone would remove the file that was set aside a moment ago.
    fs.SetNow(kNow - 86400);
    LoadResult r = LoadDamaged("newest");
    EXPECT_EQ(r.prunedCorrupt.size(), 1u);
    EXPECT_EQ(CorruptContents().count("newest"), 1u);
    EXPECT_EQ(dir.NamesStartingWith("prefs.corrupt-").size(), PrefsStore::kKeptCorruptFiles);
}

TEST_F(PrefsDamageTest, LeftoverTempFilesAreRemovedOnLoad) {
    WriteBytes(dir.File("prefs.json"), Good().main);
    // One leftover is cut off and the other is a complete generation 1 file. Both go, because a
    // temp file is not considered for loading even when its contents are valid.
    WriteBytes(dir.File("prefs.json.tmp-4242-7"), Good().main.substr(0, 40));
    WriteBytes(dir.File("prefs.json.tmp-4242-8"), Good().backup);
    WriteBytes(dir.File("notes.txt"), "not ours");
    PrefsStore store(dir.Path());
    LoadResult r = store.Load();
    EXPECT_EQ(r.source, LoadSource::Main);
    EXPECT_EQ(store.GetInt("Stars"), 4);
    EXPECT_EQ(r.removedTemps.size(), 2u);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"notes.txt", "prefs.json"}));
}

}  // namespace
}  // namespace sh
