// The game's progress accessors over the current store: the key names old saves use, the
// defaults a new player starts with, cash arithmetic, and that every setter reaches the disk.
#include "progress/PrefsManager.h"

#include "platform/core/Engine.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/PrefsTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

namespace {

using sh::PrefsStore;

// Runs the PrefsManager accessors against a real PrefsStore and checks both what they return and
// what the store then holds. Restart() builds a second store over the same directory and installs
// it in the same engine, so a value read back afterwards has to have been saved by the store
// before it. The tests cover defaults, one save per setter, cash arithmetic and an engine with no
// store installed.
class PrefsManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    // The next start of the game: a new store object loading what the last one saved.
    void Restart() {
        // The assignment destroys the previous store, so nothing may go through PrefsManager until
        // Install below gives the engine the new pointer.
        store = std::make_unique<PrefsStore>(dir.Path());
        store->Load();
        PrefsStore::Install(engine, store.get());
    }
    sh::Engine engine;  // before the log, which then takes over from the engine's
    sh::test::CapturedLog log;
    sh::test::PrefsDir dir;
    // Owned here, while the engine gets only the raw pointer. Declared last, it is destroyed
    // before the directory it was opened on.
    std::unique_ptr<PrefsStore> store;
};

TEST_F(PrefsManagerTest, FreshInstallDefaults) {
    EXPECT_EQ(PrefsManager::getSelectedGun(engine), 1);
    EXPECT_EQ(PrefsManager::getCurrentLevel(engine), 0);
    EXPECT_EQ(PrefsManager::getTotalCash(engine), 0);
    EXPECT_EQ(PrefsManager::getLevelsStars(engine, 1), 0);
    EXPECT_EQ(PrefsManager::getLevelBestTime(engine, 1), 0);
    // The default here is the four-letter text "Null", unlike the other texts, which default to
    // empty.
    EXPECT_EQ(PrefsManager::getLevelCompleteStatus(engine, 1), "Null");
    EXPECT_EQ(PrefsManager::getFirstTimePlay(engine), "");
    EXPECT_EQ(PrefsManager::getCurrentLevelStatus(engine, 1), "");
    EXPECT_EQ(PrefsManager::getGunStatus(engine, 1), "");
    // Reading never writes.
    EXPECT_FALSE(store->dirty());
    // The counter rises with each save, so zero shows that nothing was written, while the check
    // above shows that nothing is waiting.
    EXPECT_EQ(store->generation(), 0u);
}

TEST_F(PrefsManagerTest, EverySetterSavesUnderItsKey) {
    struct Case {
        const char* key;
        std::function<void()> set;
        std::function<bool()> readsBack;
        std::function<bool(const PrefsStore&)> stored;
    };
    using P = PrefsManager;
    // The fallback is v + 1, so a missing key cannot pass: for 3 it would read as 4. This needs v
    // below INT_MAX.
    auto intIs = [](const char* key, int v) {
        return [=](const PrefsStore& s) { return s.GetInt(key, v + 1) == v; };
    };
    auto textIs = [](const char* key, const char* v) {
        return [=](const PrefsStore& s) { return s.GetString(key) == v && s.HasKey(key); };
    };
    // The lambdas reach the store through the engine when called, so readsBack sees the new store
    // after Restart(). The cases share one directory, and the cash case reads 10000 only because
    // the total it adds to is still 0.
    const Case cases[] = {
        {"Level10Stars", [&] { P::setLevelsStars(engine, 10, 3); },
         [&] { return P::getLevelsStars(engine, 10) == 3; }, intIs("Level10Stars", 3)},
        {"Level2BestTime", [&] { P::setLevelBestTime(engine, 2, 95); },
         [&] { return P::getLevelBestTime(engine, 2) == 95; }, intIs("Level2BestTime", 95)},
        {"FirstTimePlayer", [&] { P::setFirstTimePlay(engine, P::no); },
         [&] { return P::getFirstTimePlay(engine) == "No"; }, textIs("FirstTimePlayer", "No")},
        {"PlayerTotalCash", [&] { P::setTotalCash(engine, 10000); },
         [&] { return P::getTotalCash(engine) == 10000; }, intIs("PlayerTotalCash", 10000)},
        {"CurrentLevel", [&] { P::setCurrentLevel(engine, 7); },
         [&] { return P::getCurrentLevel(engine) == 7; }, intIs("CurrentLevel", 7)},
        {"Level0CompleteStatus", [&] { P::setLevelCompleteStatus(engine, 0, P::completed); },
         [&] { return P::getLevelCompleteStatus(engine, 0) == "Completed"; },
         textIs("Level0CompleteStatus", "Completed")},
        {"CurrentLevel3Status", [&] { P::setCurrentLevelStatus(engine, 3, P::unLocked); },
         [&] { return P::getCurrentLevelStatus(engine, 3) == "Unlocked"; },
         textIs("CurrentLevel3Status", "Unlocked")},
        {"SelectedGun", [&] { P::setSelectedGun(engine, 0); },
         [&] { return P::getSelectedGun(engine) == 0; }, intIs("SelectedGun", 0)},
        {"SetGun12Status", [&] { P::setGunStatus(engine, 12, P::locked); },
         [&] { return P::getGunStatus(engine, 12) == "Locked"; },
         textIs("SetGun12Status", "Locked")},
        {"Level-1Stars", [&] { P::setLevelsStars(engine, -1, 2); },
         [&] { return P::getLevelsStars(engine, -1) == 2; }, intIs("Level-1Stars", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Taken afresh for each case, because Restart() replaces the store object that holds the
        // counter.
        const uint64_t generation = store->generation();
        c.set();
        EXPECT_FALSE(store->dirty());
        EXPECT_EQ(store->generation(), generation + 1);
        Restart();
        EXPECT_TRUE(c.readsBack());
        EXPECT_TRUE(c.stored(*store));
    }
}

TEST_F(PrefsManagerTest, CashAddsAndWrapsLikeA32BitInt) {
    struct Case {
        int start;
        int amount;
        int expected;
    };
    // Sums wrap modulo 2^32: -5 + INT_MIN is -2147483653, and adding 4294967296 gives 2147483643,
    // which is INT_MAX - 4.
    const Case cases[] = {
        {1000, -250, 750},      {0, 10000, 10000},          {INT_MAX, 1, INT_MIN},
        {INT_MIN, -1, INT_MAX}, {-5, INT_MIN, INT_MAX - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.amount));
        // Written straight to the store because setTotalCash adds to the total; this replaces what
        // the previous case left.
        store->SetInt("PlayerTotalCash", c.start);
        PrefsManager::setTotalCash(engine, c.amount);
        EXPECT_EQ(PrefsManager::getTotalCash(engine), c.expected);
        Restart();
        EXPECT_EQ(PrefsManager::getTotalCash(engine), c.expected);
    }
}

TEST_F(PrefsManagerTest, WithoutAStoreItReportsAndUsesDefaults) {
    PrefsStore::Install(engine, nullptr);
    PrefsManager::setLevelsStars(engine, 1, 3);
    PrefsManager::setTotalCash(engine, 5);
    EXPECT_EQ(PrefsManager::getLevelsStars(engine, 1), 0);
    EXPECT_EQ(PrefsManager::getSelectedGun(engine), 1);
    EXPECT_EQ(PrefsManager::getLevelCompleteStatus(engine, 4), "Null");
    EXPECT_TRUE(log.Mentions("no progress store", "Level1Stars"));
    // The fixture still owns the detached store, so it can be asked directly whether the write
    // reached it.
    EXPECT_FALSE(store->HasKey("Level1Stars"));
}

}  // namespace
