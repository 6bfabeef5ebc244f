/*
 * Maps each piece of progress to one key in the current PrefsStore. The public getters and setters
 * choose the key and the default; the local helpers look up the store, and their writes are
 * followed by a save. With no store installed, a read returns its default and a write does
 * nothing, and both log an error.
 */
#include "progress/PrefsManager.h"

#include "platform/core/Log.h"
#include "platform/store/PrefsStore.h"

#include <cstdint>
#include <string_view>

// These texts are what the store holds and what callers compare with, so changing one makes
// existing saves stop matching.
const std::string PrefsManager::locked = "Locked";
const std::string PrefsManager::unLocked = "Unlocked";
const std::string PrefsManager::completed = "Completed";
const std::string PrefsManager::yes = "Yes";
const std::string PrefsManager::no = "No";

namespace {

// Joins the parts without a separator: "Level", 3 and "Stars" give "Level3Stars". The result is
// the saved name, so its form must stay stable.
std::string Key(std::string_view head, int number, std::string_view tail = {}) {
    std::string key(head);
    key += std::to_string(number);
    key += tail;
    return key;
}

// Looks the store up on every call and keeps no pointer, so a store installed or replaced later is
// picked up.
sh::PrefsStore* StoreFor(const char* action, const std::string& key) {
    sh::PrefsStore* store = sh::PrefsStore::Current();
    if (store == nullptr) {
        sh::log::EngineError(std::string("PrefsManager: no progress store installed; ") + action +
                             " " + key + " did nothing");
    }
    return store;
}

int GetInt(const std::string& key, int def) {
    sh::PrefsStore* store = StoreFor("reading", key);
    return store != nullptr ? store->GetInt(key, def) : def;
}

std::string GetText(const std::string& key, std::string_view def) {
    sh::PrefsStore* store = StoreFor("reading", key);
    return std::string(store != nullptr ? store->GetString(key, def) : def);
}

// Each write is its own save, so a change of several values can be cut off between them. Callers
// that need a marker of completion write it last, as SeedFirstRun does.
void SetInt(const std::string& key, int value) {
    if (sh::PrefsStore* store = StoreFor("writing", key)) {
        store->SetInt(key, value);
        store->Save();
    }
}

void SetText(const std::string& key, std::string_view value) {
    if (sh::PrefsStore* store = StoreFor("writing", key)) {
        store->SetString(key, value);
        store->Save();
    }
}

}  // namespace

void PrefsManager::setLevelsStars(int level, int stars) {
    SetInt(Key("Level", level, "Stars"), stars);
}
int PrefsManager::getLevelsStars(int level) {
    return GetInt(Key("Level", level, "Stars"), 0);
}

void PrefsManager::setLevelBestTime(int level, int second) {
    SetInt(Key("Level", level, "BestTime"), second);
}
// A 0 also stands for no time recorded, so callers check the completion status before using it.
int PrefsManager::getLevelBestTime(int level) {
    return GetInt(Key("Level", level, "BestTime"), 0);
}

void PrefsManager::setFirstTimePlay(std::string status) {
    SetText("FirstTimePlayer", status);
}
std::string PrefsManager::getFirstTimePlay() {
    return GetText("FirstTimePlayer", "");
}

void PrefsManager::setTotalCash(int amount) {
    // Unsigned arithmetic wraps without undefined behaviour; the conversion back is modular.
    uint32_t sum = static_cast<uint32_t>(getTotalCash()) + static_cast<uint32_t>(amount);
    // Spending works by the same wrap: 1000 plus -300 stores 700. Past the top, 2147483647 plus 1
    // stores -2147483648.
    SetInt("PlayerTotalCash", static_cast<int32_t>(sum));
}
int PrefsManager::getTotalCash() {
    return GetInt("PlayerTotalCash", 0);
}

void PrefsManager::setCurrentLevel(int index) {
    SetInt("CurrentLevel", index);
}
int PrefsManager::getCurrentLevel() {
    return GetInt("CurrentLevel", 0);
}

void PrefsManager::setLevelCompleteStatus(int index, std::string status) {
    SetText(Key("Level", index, "CompleteStatus"), status);
}
// The default only has to differ from completed; callers test for that one value.
std::string PrefsManager::getLevelCompleteStatus(int index) {
    return GetText(Key("Level", index, "CompleteStatus"), "Null");
}

void PrefsManager::setCurrentLevelStatus(int index, std::string status) {
    SetText(Key("CurrentLevel", index, "Status"), status);
}
// The unlock state of one level, under a key such as "CurrentLevel3Status". The plain
// "CurrentLevel" key is separate and holds the chosen index.
std::string PrefsManager::getCurrentLevelStatus(int index) {
    return GetText(Key("CurrentLevel", index, "Status"), "");
}

void PrefsManager::setSelectedGun(int index) {
    SetInt("SelectedGun", index);
}
// The default matches the starting gun that WeaponSelection seeds.
int PrefsManager::getSelectedGun() {
    return GetInt("SelectedGun", 1);
}

void PrefsManager::setGunStatus(int gunID, std::string status) {
    SetText(Key("SetGun", gunID, "Status"), status);
}
// Empty for a gun never written, which WeaponStatus shows as not bought.
std::string PrefsManager::getGunStatus(int gunID) {
    return GetText(Key("SetGun", gunID, "Status"), "");
}
