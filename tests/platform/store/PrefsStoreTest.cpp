// Values in memory and through a save and a load in a fresh store object.
#include "platform/store/PrefsStore.h"

#include "platform/core/Engine.h"
#include "platform/store/AllocationCounter.h"
#include "platform/store/PrefsFormat.h"
#include "platform/store/PrefsTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

namespace sh {
namespace {

using test::CapturedLog;
using test::PrefsDir;
using namespace std::string_literals;

// Declares the folder once for all stores of a test, so a value seen through Reloaded() can only
// have come from disk.
class PrefsStoreTest : public ::testing::Test {
protected:
    // A new store object over the same folder, as the next start of the game sees it.
    std::unique_ptr<PrefsStore> Reloaded() {
        auto store = std::make_unique<PrefsStore>(dir.Path());
        store->Load();
        return store;
    }
    CapturedLog log;
    PrefsDir dir;
};

// Floats are compared by their bits, because NaN is not equal to itself and 0 equals -0, so ==
// would reject a good NaN and miss a lost sign.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Joins the two numbers without a separator, so (1, 12) and (11, 2) both give "NmN112".
std::string NmN(int slot, int index) {
    return "NmN" + std::to_string(slot) + std::to_string(index);
}

TEST_F(PrefsStoreTest, ValuesSurviveSaveAndLoadExactly) {
    PrefsStore store(dir.Path());
    store.Load();

    // The empty string is a valid key too.
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"IntMin", INT_MIN}, {"IntMax", INT_MAX}, {"Zero", 0}, {"MinusOne", -1}, {"", 42},
        {"Level10Stars", 3}};
    // Every 2^16-th pattern, with the low mantissa bits varied too, plus the special ones.
    std::vector<uint32_t> patterns = {0x00000000u, 0x80000000u, 0x7f800000u, 0xff800000u,
                                      0x7fc00000u, 0xffc00000u, 0x7f800001u, 0x7fbfffffu,
                                      0xffffffffu, 0x7fc12345u, 0x00000001u, 0x807fffffu,
                                      0x00400000u, 0x7f7fffffu, 0xff7fffffu, 0x00800000u};
    // The upper half runs through every sign, exponent and top mantissa value. The factor is odd,
    // so the lower halves are all different as well: i = 0x3f80 gives 0x3f80a480, a little above
    // 1. Pattern 0 comes up twice, which does no harm as its key gets the same bits again.
    for (uint32_t i = 0; i < 65536; ++i) patterns.push_back((i << 16) | ((i * 40503u) & 0xFFFFu));
    // The s suffix makes a std::string of the full literal; as a plain C string, the text with the
    // nul inside would end there. The raw bytes are not valid UTF-8 and must come back unchanged
    // all the same.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"Chinese", "潜行之家 第一关"},
        {"Empty", ""},
        {"钥匙", "value under a Chinese key"},
        {"Escapes", "quote\" backslash\\ tab\t newline\n nul\0 end"s},
        {"NotUtf8", "\xff\xfe raw \xc3("s},
        {"\x80key"s, "a key that is not UTF-8"},
        {"Emoji", "\xF0\x9F\x94\x91"},
    };

    for (const auto& [key, value] : ints) store.SetInt(key, value);
    for (uint32_t bits : patterns)
        store.SetFloat("F" + std::to_string(bits), std::bit_cast<float>(bits));
    for (const auto& [key, value] : texts) store.SetString(key, value);
    ASSERT_TRUE(store.Save());

    auto loaded = Reloaded();
    // The default 7 is none of the stored values, so a key that went missing cannot pass.
    for (const auto& [key, value] : ints) EXPECT_EQ(loaded->GetInt(key, 7), value) << key;
    for (uint32_t bits : patterns) {
        // The bits of the default 1.5f, 0x3fc00000, are not among the patterns, so a missing key
        // shows here too.
        ASSERT_EQ(Bits(loaded->GetFloat("F" + std::to_string(bits), 1.5f)), bits)
            << std::hex << bits;
    }
    for (const auto& [key, value] : texts) {
        // Needed besides the value check, as it tells a stored text from a default that was handed
        // back.
        EXPECT_TRUE(loaded->HasKey(key)) << key;
        EXPECT_EQ(loaded->GetString(key, "default"), value) << key;
    }
}

TEST_F(PrefsStoreTest, NumbersRunStraightIntoKeysSoDifferentPartsCanMeet) {
    PrefsStore store(dir.Path());
    store.Load();
    ASSERT_EQ(NmN(1, 12), "NmN112");
    store.SetInt(NmN(1, 12), 5);
    store.SetInt(NmN(11, 2), 7);  // the same key: it replaces the first
    ASSERT_TRUE(store.Save());
    // One key holds one value, so the later 7 is what reaches the disk.
    EXPECT_EQ(Reloaded()->GetInt("NmN112"), 7);
}

// A read of the wrong kind gives the default and does not convert: F holds 2.5, yet GetInt returns
// -1 and not 2.
TEST_F(PrefsStoreTest, AKeyReadsOnlyAsTheKindItHolds) {
    PrefsStore store(dir.Path());
    store.SetInt("I", 5);
    store.SetFloat("F", 2.5f);
    store.SetString("S", "text");
    EXPECT_EQ(store.GetInt("F", -1), -1);
    EXPECT_EQ(store.GetInt("S", -1), -1);
    EXPECT_EQ(store.GetFloat("I", -1.f), -1.f);
    EXPECT_EQ(store.GetFloat("S", -1.f), -1.f);
    EXPECT_EQ(store.GetString("I", "d"), "d");
    EXPECT_EQ(store.GetString("F", "d"), "d");
    EXPECT_EQ(store.GetInt("Missing", -1), -1);
    // A write of another kind replaces the value, on disk too.
    store.SetString("I", "now text");
    store.SetInt("S", 9);
    ASSERT_TRUE(store.Save());
    auto loaded = Reloaded();
    EXPECT_EQ(loaded->GetString("I"), "now text");
    EXPECT_EQ(loaded->GetInt("I", -1), -1);
    EXPECT_EQ(loaded->GetInt("S"), 9);
    EXPECT_EQ(loaded->GetString("S", "d"), "d");
}

// The getters take a string_view, so neither the lookup nor a returned text or default may build a
// std::string on the way.
TEST_F(PrefsStoreTest, ReadsAllocateNothing) {
    // Keys longer than any small-string buffer, so building a std::string from one would show.
    const std::string intKey = "ThisIsARatherLongKeyForTheIntValue0001";
    const std::string textKey = "ThisIsARatherLongKeyForTheTextValue001";
    const std::string floatKey = "ThisIsARatherLongKeyForTheFloatValue01";
    const std::string missing = "ThisIsARatherLongKeyThatIsNotThere0001";
    PrefsStore store(dir.Path());
    store.SetInt(intKey, 1);
    // Long as well, so that returning a copy of it would allocate.
    store.SetString(textKey, "a text value longer than a small-string buffer");
    store.SetFloat(floatKey, 2.f);

    int64_t sum = 0;
    // Starts only after the keys and values exist, so their own allocations are not counted.
    test::AllocationCounter counter;
    for (std::string_view key : {std::string_view(intKey), std::string_view(textKey),
                                 std::string_view(floatKey), std::string_view(missing)}) {
        sum += store.GetInt(key, 3);
        sum += static_cast<int64_t>(store.GetFloat(key, 4.f));
        sum += static_cast<int64_t>(store.GetString(key, "default").size());
        sum += store.HasKey(key) ? 1 : 0;
    }
    EXPECT_EQ(counter.Count(), 0);
    // Using every result in the sum keeps the reads from being optimised away. The int key alone
    // adds 1, 4, 7 and 1: its value, the float default, the length of "default" and the HasKey
    // hit.
    EXPECT_GT(sum, 0);
}

TEST_F(PrefsStoreTest, DeletesAreSavedLikeWrites) {
    PrefsStore store(dir.Path());
    store.SetInt("Keep", 1);
    store.SetInt("Drop", 2);
    ASSERT_TRUE(store.Save());
    // The key is on disk by now, so it must be left out of the next file and not only forgotten in
    // memory.
    store.DeleteKey("Drop");
    EXPECT_FALSE(store.HasKey("Drop"));
    EXPECT_TRUE(store.dirty());
    ASSERT_TRUE(store.Save());
    auto loaded = Reloaded();
    EXPECT_TRUE(loaded->HasKey("Keep"));
    EXPECT_FALSE(loaded->HasKey("Drop"));

    loaded->DeleteAll();
    EXPECT_FALSE(loaded->HasKey("Keep"));
    // An empty store has to be written as well. If the save were skipped, the next load would find
    // Keep in the old file.
    ASSERT_TRUE(loaded->Save());
    EXPECT_FALSE(Reloaded()->HasKey("Keep"));
}

TEST_F(PrefsStoreTest, DirtyAndGenerationFollowWritesAndSaves) {
    test::FaultyFileSystem fs;
    PrefsStore store(dir.Path(), &fs);
    store.Load();
    EXPECT_FALSE(store.dirty());
    // No save has been made in this folder, so the count stands at 0 and the first save is
    // generation 1.
    EXPECT_EQ(store.generation(), 0u);

    store.SetInt("A", 1);
    EXPECT_TRUE(store.dirty());
    ASSERT_TRUE(store.SaveIfDirty());
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(store.generation(), 1u);

    // Nothing changed: no file is written at pause.
    store.SetInt("A", 1);
    EXPECT_FALSE(store.dirty());
    // Counts file creations before and after, since SaveIfDirty returns true both when it saved
    // and when there was nothing to do.
    const int creates = fs.Calls(test::Op::Create);
    ASSERT_TRUE(store.SaveIfDirty());
    EXPECT_EQ(fs.Calls(test::Op::Create), creates);

    store.SetFloat("A", 1.f);  // same number, other kind: a change
    EXPECT_TRUE(store.dirty());
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(store.generation(), 2u);

    // The main file holds the new generation, the backup the one before.
    auto main = prefs::Decode(test::ReadBytes(store.MainPath()));
    auto backup = prefs::Decode(test::ReadBytes(store.BackupPath()));
    ASSERT_TRUE(main.ok && backup.ok) << main.error << backup.error;
    EXPECT_EQ(main.generation, 2u);
    EXPECT_EQ(backup.generation, 1u);
    // Generation 1 held A as an int and generation 2 holds it as a float, so the kind shows that
    // the backup is the earlier file and not a copy of the new one.
    EXPECT_TRUE(std::holds_alternative<int32_t>(backup.entries.at("A")));

    auto loaded = Reloaded();
    EXPECT_EQ(loaded->generation(), 2u);
    EXPECT_FALSE(loaded->dirty());
}

TEST_F(PrefsStoreTest, FirstSaveCreatesNestedDataFolder) {
    // None of the three folders exists yet, and the path ends in a slash, so the file names must
    // be joined on correctly in that form too.
    const std::string nested = dir.File("a/b/sneakhouse/");
    PrefsStore store(nested);
    store.Load();
    store.SetInt("A", 1);
    ASSERT_TRUE(store.Save());
    PrefsStore loaded(nested);
    EXPECT_EQ(loaded.Load().source, LoadSource::Main);
    EXPECT_EQ(loaded.GetInt("A"), 1);
}

TEST_F(PrefsStoreTest, SaveWithoutLoadKeepsTheFilesAlreadyThere) {
    {
        PrefsStore earlier(dir.Path());
        // Five saves leave generation 5 with Cash 104 as the main file.
        for (int i = 0; i < 5; ++i) {
            earlier.SetInt("Cash", 100 + i);
            ASSERT_TRUE(earlier.Save());
        }
    }
    PrefsStore careless(dir.Path());  // Load() forgotten
    careless.SetInt("Other", 1);
    ASSERT_TRUE(careless.Save());
    // The store must have taken the count from the disk. Counting from its own 0 it would have
    // written generation 1, and the older progress, with the higher number, would win the next
    // load.
    EXPECT_EQ(careless.generation(), 6u);
    // What it saved is what loads next, and the earlier progress is still the backup.
    auto loaded = Reloaded();
    EXPECT_EQ(loaded->GetInt("Other"), 1);
    auto backup = prefs::Decode(test::ReadBytes(loaded->BackupPath()));
    ASSERT_TRUE(backup.ok);
    EXPECT_EQ(std::get<int32_t>(backup.entries.at("Cash")), 104);
}

// The engine refers to the store and the store to the engine, so whichever is destroyed first has
// to remove itself from the other.
TEST_F(PrefsStoreTest, AnInstalledStoreIsForgottenWhenEitherSideGoesAway) {
    Engine engine;
    engine.logger().SetEcho(false);
    {
        PrefsStore store(dir.Path());
        PrefsStore::Install(engine, &store);
        EXPECT_EQ(PrefsStore::Of(engine), &store);
    }
    EXPECT_EQ(PrefsStore::Of(engine), nullptr);
    // The other way round: the engine goes first, and the store must not reach back into it
    // when it goes (the sanitizer build catches that).
    PrefsStore store(dir.Path());
    {
        Engine shortLived;
        shortLived.logger().SetEcho(false);
        PrefsStore::Install(shortLived, &store);
        // The same store is now moved on to a second engine before the first is destroyed. The end
        // of shortLived must not undo this later installation.
        PrefsStore::Install(engine, &store);
    }
    EXPECT_EQ(PrefsStore::Of(engine), &store);
}

// Changes one environment variable for a test and puts the earlier state back at the end, also
// when an assertion leaves the test early.
class DataDirEnv {
public:
    explicit DataDirEnv(const char* name) : name_(name) {
        // Copied into a string, because the text behind getenv may change or go away with the next
        // setenv.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~DataDirEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Null removes the variable, while "" sets it to an empty text; the cases below need both.
    void Set(const char* value) {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    // Empty when the variable was not set, which is not the same as set to "".
    std::optional<std::string> old_;
};

TEST(PrefsDataDir, FollowsXdgDataHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // The expected path ends in one slash whether or not the variable did. An empty XDG_DATA_HOME
    // counts as not set and falls back to HOME.
    const Case cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/sneakhouse/"},
        {"/xdg/data/", "/home/p", "/xdg/data/sneakhouse/"},
        {nullptr, "/home/p", "/home/p/.local/share/sneakhouse/"},
        {"", "/home/p/", "/home/p/.local/share/sneakhouse/"},
        {"relative/dir", "/home/p", "/home/p/.local/share/sneakhouse/"},  // ignored, as XDG says
    };
    // Both guards live outside the loop, so the real values return once, after the last case.
    DataDirEnv xdg("XDG_DATA_HOME");
    DataDirEnv home("HOME");
    for (const Case& c : cases) {
        xdg.Set(c.xdg);
        home.Set(c.home);
        EXPECT_EQ(PrefsStore::DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace sh
