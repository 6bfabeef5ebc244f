/*
 * Turns progress into string keys and reads or writes them in the engine's sh::PrefsStore. The
 * public getters and setters go through four typed helpers, which look the store up on every call
 * through StoreFor. Records kept per level or per gun carry the number inside the key, so a getter
 * and its setter must build the same one. Without a store, a read gives its default and a write is
 * dropped, each with a logged error.
 */
#include "progress/PrefsManager.h"

#include "platform/core/Log.h"
#include "platform/store/PrefsStore.h"

#include <cstdint>
#include <string_view>

// These words are themselves the stored values, compared as whole strings, so a changed spelling
// would no longer match existing saves.
const std::string PrefsManager::locked = "Locked";
const std::string PrefsManager::unLocked = "Unlocked";
const std::string PrefsManager::completed = "Completed";
const std::string PrefsManager::yes = "Yes";
const std::string PrefsManager::no = "No";

namespace {

// Joins the pieces without separators: Key("Level", 3, "Stars") gives "Level3Stars". Changing a
// piece makes progress already saved under the old key read as the default.
std::string Key(std::string_view head, int number, std::string_view tail = {}) {
    std::string key(head);
    key += std::to_string(number);
    key += tail;
    return key;
}

// Returns null after logging, so callers must check the result; action only words the message.
sh::PrefsStore* StoreFor(sh::Engine& engine, const char* action, const std::string& key) {
    sh::PrefsStore* store = sh::PrefsStore::Of(engine);
    if (store == nullptr) {
        sh::log::EngineError(std::string("PrefsManager: no progress store installed; ") + action +
                             " " + key + " did nothing");
    }
    return store;
}

int GetInt(sh::Engine& engine, const std::string& key, int def) {
    sh::PrefsStore* store = StoreFor(engine, "reading", key);
    return store != nullptr ? store->GetInt(key, def) : def;
}

std::string GetText(sh::Engine& engine, const std::string& key, std::string_view def) {
    sh::PrefsStore* store = StoreFor(engine, "reading", key);
    return std::string(store != nullptr ? store->GetString(key, def) : def);
}

// Saves after each single value, so a caller making several changes can be interrupted between
// them and must order them accordingly.
void SetInt(sh::Engine& engine, const std::string& key, int value) {
    if (sh::PrefsStore* store = StoreFor(engine, "writing", key)) {
        store->SetInt(key, value);
        store->SaveNow();
    }
}

void SetText(sh::Engine& engine, const std::string& key, std::string_view value) {
    if (sh::PrefsStore* store = StoreFor(engine, "writing", key)) {
        store->SetString(key, value);
        store->SaveNow();
    }
}

}  // namespace

void PrefsManager::setLevelsStars(sh::Engine& engine, int level, int stars) {
    SetInt(engine, Key("Level", level, "Stars"), stars);
}
int PrefsManager::getLevelsStars(sh::Engine& engine, int level) {
    return GetInt(engine, Key("Level", level, "Stars"), 0);
}

void PrefsManager::setLevelBestTime(sh::Engine& engine, int level, int second) {
    SetInt(engine, Key("Level", level, "BestTime"), second);
}
// Gives 0 when no time is stored, which a comparison for the shortest time must tell from a real
// one.
int PrefsManager::getLevelBestTime(sh::Engine& engine, int level) {
    return GetInt(engine, Key("Level", level, "BestTime"), 0);
}

void PrefsManager::setFirstTimePlay(sh::Engine& engine, std::string status) {
    SetText(engine, "FirstTimePlayer", status);
}
std::string PrefsManager::getFirstTimePlay(sh::Engine& engine) {
    return GetText(engine, "FirstTimePlayer", "");
}

void PrefsManager::setTotalCash(sh::Engine& engine, int amount) {
    // Unsigned arithmetic wraps without undefined behaviour; the conversion back is modular.
    uint32_t sum = static_cast<uint32_t>(getTotalCash(engine)) + static_cast<uint32_t>(amount);
    // With 10000 stored, an amount of -2500 leaves 7500; 2147483647 plus 1 becomes -2147483648.
    SetInt(engine, "PlayerTotalCash", static_cast<int32_t>(sum));
}
int PrefsManager::getTotalCash(sh::Engine& engine) {
    return GetInt(engine, "PlayerTotalCash", 0);
}

void PrefsManager::setCurrentLevel(sh::Engine& engine, int index) {
    SetInt(engine, "CurrentLevel", index);
}
int PrefsManager::getCurrentLevel(sh::Engine& engine) {
    return GetInt(engine, "CurrentLevel", 0);
}

void PrefsManager::setLevelCompleteStatus(sh::Engine& engine, int index, std::string status) {
    SetText(engine, Key("Level", index, "CompleteStatus"), status);
}
// A level with nothing stored reads as the text "Null", unlike the other text getters, which give
// an empty string.
std::string PrefsManager::getLevelCompleteStatus(sh::Engine& engine, int index) {
    return GetText(engine, Key("Level", index, "CompleteStatus"), "Null");
}

void PrefsManager::setCurrentLevelStatus(sh::Engine& engine, int index, std::string status) {
    SetText(engine, Key("CurrentLevel", index, "Status"), status);
}
std::string PrefsManager::getCurrentLevelStatus(sh::Engine& engine, int index) {
    return GetText(engine, Key("CurrentLevel", index, "Status"), "");
}

void PrefsManager::setSelectedGun(sh::Engine& engine, int index) {
    SetInt(engine, "SelectedGun", index);
}
// The default is the same gun that WeaponSelection seeds as the starting one.
int PrefsManager::getSelectedGun(sh::Engine& engine) {
    return GetInt(engine, "SelectedGun", 1);
}

void PrefsManager::setGunStatus(sh::Engine& engine, int gunID, std::string status) {
    SetText(engine, Key("SetGun", gunID, "Status"), status);
}
std::string PrefsManager::getGunStatus(sh::Engine& engine, int gunID) {
    return GetText(engine, Key("SetGun", gunID, "Status"), "");
}
