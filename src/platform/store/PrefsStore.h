// The player's saved progress: a typed key-value store kept in memory and written to one file
// in the data folder, so that no crash, kill or full disk ever costs the player what they earned.
#pragma once

#include "platform/store/FileSystem.h"
#include "platform/store/PrefsFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

class Engine;

enum class LoadSource {
    Fresh,   // nothing valid was found: a first start, or every file was damaged
    Main,    // prefs.json
    Backup,  // prefs.json.bak, because the main file was missing, damaged or older
};

const char* ToString(LoadSource source);

// What a load did, for logs and tests.
struct LoadResult {
    LoadSource source = LoadSource::Fresh;
    std::string loadedPath;                  // empty when fresh
    uint64_t generation = 0;                 // of the loaded file
    std::vector<std::string> movedAside;     // new paths of damaged files (prefs.corrupt-*)
    std::vector<std::string> removedTemps;   // leftovers of a save that never finished
    std::vector<std::string> prunedCorrupt;  // old damaged files dropped to keep the last few
    std::vector<std::string> unreadable;     // could not be read now: left in place, read again
};

// A failed routine save is tried again at the next one; the last save before the process ends
// cannot be, and its message says so.
enum class SaveAttempt { Retried, Last };

// Not thread-safe: the game reads and writes it from the main thread only.
class PrefsStore {
public:
    static constexpr size_t kKeptCorruptFiles = 5;

    // dataDir need not exist yet; the first save creates it. fs defaults to the real one.
    explicit PrefsStore(std::string dataDir, FileSystem* fs = nullptr);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Replaces what is in memory (unsaved writes included) with the newest valid file of main
    // and backup; damaged files are moved aside and leftovers of interrupted saves removed.
    LoadResult Load();
    // Writes everything; false (and still dirty) when any step failed, the old file untouched.
    // A file that could not be read at load is read again first; while it still cannot be, the
    // store does not save over it. Once it can, its contents come back with this run's writes
    // applied over them, so neither is lost.
    bool Save(SaveAttempt attempt = SaveAttempt::Retried);
    bool SaveIfDirty(SaveAttempt attempt = SaveAttempt::Retried) {
        return dirty_ ? Save(attempt) : true;
    }
    // What a write that must be kept the moment it happens (a task done, a purchase, a result,
    // a setting) calls. It saves at once, unless the owner batches saves (the game saves what
    // is dirty at the end of every frame): then the frame's writes go to the disk in one save,
    // not one each.
    bool SaveNow() { return batched_ ? true : Save(); }
    void SetBatchedSaves(bool on) { batched_ = on; }
    bool dirty() const { return dirty_; }
    // Why the last failed save failed, as logged; empty after a good one.
    const std::string& lastError() const { return lastError_; }

    // A key holding another kind reads as the default.
    int32_t GetInt(std::string_view key, int32_t def = 0) const;
    float GetFloat(std::string_view key, float def = 0.f) const;
    // The view stays valid until the next write to the store.
    std::string_view GetString(std::string_view key, std::string_view def = {}) const;

    // Writing a key with a new kind replaces the old value.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Every key with its value, for state dumps.
    const prefs::Map& entries() const { return values_; }

    // The generation of the file last loaded or saved; every save writes the next one.
    uint64_t generation() const { return generation_; }

    const std::string& dataDir() const { return dir_; }
    std::string MainPath() const;
    std::string BackupPath() const;

    // $XDG_DATA_HOME/sneakhouse/, else ~/.local/share/sneakhouse/.
    static std::string DefaultDataDir();

    // The store the engine's game reads and writes; null when none is installed. The engine
    // does not own it: whichever of the two goes first, the link goes with it.
    static PrefsStore* Of(Engine& engine);
    static void Install(Engine& engine, PrefsStore* store);

private:
    struct Link;

    struct DiskState {
        prefs::Decoded chosen;
        LoadSource source = LoadSource::Fresh;
        uint64_t newestGeneration = 0;
        bool mainValid = false;
    };

    // One write of this run, kept while a progress file could not be read so it can be replayed
    // over that file's contents once it can.
    struct Write {
        enum Kind { Set, Erase, EraseAll } kind;
        std::string key;
        prefs::Value value;
    };

    DiskState ScanDisk(LoadResult& result);
    bool RetryUnreadable(const std::string& tail);
    void NoteIfMainReplaced();
    void RememberMain();
    void Journal(Write::Kind kind, std::string_view key, prefs::Value value = {});
    bool Failed(std::string message);
    std::string MoveAside(const std::string& path);
    void PruneCorrupt(const LoadResult& result, std::vector<std::string>& pruned);
    int MakeDirs(const std::string& dir, int depth);
    void RotateBackup();
    std::string NewTempPath() const;
    std::string PathOf(std::string_view name) const;
    template <class T>
    void Put(std::string_view key, T value);

    std::string dir_;
    FileSystem* fs_;
    prefs::Map values_;
    uint64_t generation_ = 0;
    bool dirty_ = false;
    bool batched_ = false;
    bool scanned_ = false;    // the files on disk have been looked at (by Load or a first Save)
    bool mainValid_ = false;  // prefs.json holds a good file, worth keeping as the backup
    uint64_t baseGeneration_ = 0;  // of the file the values in memory came from
    std::vector<std::string> unreadable_;
    std::vector<Write> journal_;
    std::optional<FileIdentity> mainSeen_;  // prefs.json as this store last read or wrote it
    std::string lastError_;
    std::vector<Link*> links_;  // the engines this store is installed on
};

}  // namespace sh
