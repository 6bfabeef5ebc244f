#include "platform/store/PrefsStore.h"

#include "platform/core/BitCast.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <tuple>
#include <unistd.h>

namespace sh {

namespace {

constexpr std::string_view kMainName = "prefs.json";
constexpr std::string_view kBackupName = "prefs.json.bak";
constexpr std::string_view kTempPrefix = "prefs.json.tmp-";
constexpr std::string_view kCorruptPrefix = "prefs.corrupt-";
constexpr size_t kStampLength = 15;  // yyyymmddThhmmss

std::atomic<uint64_t> gTempCounter{0};

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string UtcStamp(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (gmtime_r(&t, &tm) == nullptr) return "00000000T000000";
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &tm);
    return text;
}

// Orders prefs.corrupt-<stamp>[-<n>] names oldest first; false for names that are not ours.
bool ParseCorruptName(std::string_view name, std::string& stamp, uint64_t& counter) {
    if (!StartsWith(name, kCorruptPrefix)) return false;
    name.remove_prefix(kCorruptPrefix.size());
    if (name.size() < kStampLength) return false;
    stamp = std::string(name.substr(0, kStampLength));
    for (size_t i = 0; i < kStampLength; ++i) {
        bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        if (i == 8 ? stamp[i] != 'T' : !digit) return false;
    }
    name.remove_prefix(kStampLength);
    counter = 0;
    if (name.empty()) return true;
    if (name.size() < 2 || name[0] != '-' || name.size() > 10) return false;
    for (char ch : name.substr(1)) {
        if (ch < '0' || ch > '9') return false;
        counter = counter * 10 + static_cast<uint64_t>(ch - '0');
    }
    return true;
}

bool SameValue(const prefs::Value& stored, int32_t value) {
    const auto* i = std::get_if<int32_t>(&stored);
    return i != nullptr && *i == value;
}
bool SameValue(const prefs::Value& stored, float value) {
    const auto* f = std::get_if<float>(&stored);
    return f != nullptr && BitCast<uint32_t>(*f) == BitCast<uint32_t>(value);
}
bool SameValue(const prefs::Value& stored, std::string_view value) {
    const auto* s = std::get_if<std::string>(&stored);
    return s != nullptr && *s == value;
}

prefs::Value ToValue(int32_t value) {
    return value;
}
prefs::Value ToValue(float value) {
    return value;
}
prefs::Value ToValue(std::string_view value) {
    return std::string(value);
}

std::string ParentOf(const std::string& dir) {
    size_t slash = dir.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return dir.substr(0, slash);
}

}  // namespace

const char* ToString(LoadSource source) {
    switch (source) {
        case LoadSource::Fresh:
            return "fresh";
        case LoadSource::Main:
            return "main";
        case LoadSource::Backup:
            return "backup";
    }
    return "?";
}

PrefsStore::PrefsStore(std::string dataDir, FileSystem* fs)
    : dir_(std::move(dataDir)), fs_(fs != nullptr ? fs : &PosixFileSystem::Instance()) {
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    if (dir_.empty()) dir_ = ".";
}

// The engine's side of an installed store: a service that forgets the store when either ends.
struct PrefsStore::Link {
    PrefsStore* store = nullptr;
    ~Link() { Set(nullptr); }
    void Set(PrefsStore* s) {
        if (store) std::erase(store->links_, this);
        store = s;
        if (store) store->links_.push_back(this);
    }
};

PrefsStore::~PrefsStore() {
    // A destroyed store must not stay reachable from an engine that outlives it.
    for (Link* link : links_) link->store = nullptr;
}

std::string PrefsStore::PathOf(std::string_view name) const {
    std::string path = dir_;
    if (path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

std::string PrefsStore::MainPath() const {
    return PathOf(kMainName);
}
std::string PrefsStore::BackupPath() const {
    return PathOf(kBackupName);
}

std::string PrefsStore::NewTempPath() const {
    return PathOf(std::string(kTempPrefix) + std::to_string(::getpid()) + "-" +
                  std::to_string(gTempCounter.fetch_add(1) + 1));
}

// ---- reads and writes ----

int32_t PrefsStore::GetInt(std::string_view key, int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v != nullptr ? *v : def;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<float>(&it->second);
    return v != nullptr ? *v : def;
}

std::string_view PrefsStore::GetString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<std::string>(&it->second);
    return v != nullptr ? std::string_view(*v) : def;
}

template <class T>
void PrefsStore::Put(std::string_view key, T value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), ToValue(value));
    } else if (!SameValue(it->second, value)) {
        it->second = ToValue(value);
    } else {
        return;  // unchanged: nothing new to save
    }
    dirty_ = true;
    Journal(Write::Set, key, ToValue(value));
}

void PrefsStore::Journal(Write::Kind kind, std::string_view key, prefs::Value value) {
    if (unreadable_.empty()) return;
    journal_.push_back(Write{kind, std::string(key), std::move(value)});
}

void PrefsStore::SetInt(std::string_view key, int32_t value) {
    Put(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    Put(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Put(key, value);
}

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
    Journal(Write::Erase, key);
}

void PrefsStore::DeleteAll() {
    if (values_.empty() && unreadable_.empty()) return;
    values_.clear();
    dirty_ = true;
    Journal(Write::EraseAll, {});
}

// ---- loading ----

PrefsStore::DiskState PrefsStore::ScanDisk(LoadResult& result) {
    DiskState state;
    std::vector<std::string> names;
    int err = fs_->ListDir(dir_, names);
    if (err == ENOENT) return state;  // first start: the folder comes with the first save
    if (err != 0) {
        log::EngineWarning("prefs: cannot list " + dir_ + ": " + ErrnoText(err));
    }
    for (const std::string& name : names) {
        if (!StartsWith(name, kTempPrefix)) continue;
        std::string path = PathOf(name);
        int unlinkErr = fs_->Unlink(path);
        if (unlinkErr == 0) {
            result.removedTemps.push_back(path);
        } else if (unlinkErr != ENOENT) {
            log::EngineWarning("prefs: cannot remove leftover " + path + ": " +
                               ErrnoText(unlinkErr));
        }
    }

    struct Candidate {
        std::string path;
        LoadSource source;
        prefs::Decoded decoded;
    };
    Candidate candidates[2] = {{MainPath(), LoadSource::Main, {}},
                               {BackupPath(), LoadSource::Backup, {}}};
    for (Candidate& c : candidates) {
        std::string bytes;
        int readErr = fs_->ReadFile(c.path, bytes);
        if (readErr == ENOENT) continue;
        if (readErr == ENOTREG || readErr == ELOOP) {
            // Not a file a save could have written (a FIFO, a folder, a planted link): set the
            // entry aside, untouched and unfollowed, so saving can go on.
            c.decoded.error = readErr == ELOOP ? "a symbolic link, which is never followed"
                                               : "not a regular file";
        } else if (readErr != 0) {
            // A file that cannot be read now (permissions, no descriptor left) is not damaged:
            // it may hold the player's progress, so it stays where it is and is read again.
            result.unreadable.push_back(c.path);
            log::EngineError("prefs: cannot read " + c.path + " now: " + ErrnoText(readErr) +
                             "; it is left in place, play goes on from memory and the file is "
                             "read again before the next save");
            continue;
        } else {
            c.decoded = prefs::Decode(bytes);
        }
        if (c.decoded.ok) {
            state.newestGeneration = std::max(state.newestGeneration, c.decoded.generation);
            if (c.source == LoadSource::Main) state.mainValid = true;
            continue;
        }
        std::string aside = MoveAside(c.path);
        if (!aside.empty()) {
            result.movedAside.push_back(aside);
            log::EngineWarning("prefs: " + c.path + " is damaged (" + c.decoded.error +
                               "); kept as " + aside);
        } else {
            log::EngineError("prefs: " + c.path + " is damaged (" + c.decoded.error +
                             ") and could not be moved aside");
        }
    }

    // The newer of the two wins; on a tie the main file, which a save writes last.
    Candidate* best = nullptr;
    for (Candidate& c : candidates) {
        if (c.decoded.ok && (best == nullptr || c.decoded.generation > best->decoded.generation)) {
            best = &c;
        }
    }
    if (best != nullptr) {
        state.source = best->source;
        result.source = best->source;
        result.loadedPath = best->path;
        result.generation = best->decoded.generation;
        state.chosen = std::move(best->decoded);
    }
    PruneCorrupt(result, result.prunedCorrupt);
    return state;
}

std::string PrefsStore::MoveAside(const std::string& path) {
    const std::string stamp = UtcStamp(fs_->Now());
    const std::string base = std::string(kCorruptPrefix) + stamp;
    // Count on from the highest name of this second, so a newer file never takes the name of a
    // pruned older one and sorts before its elders.
    std::vector<std::string> names;
    fs_->ListDir(dir_, names);
    uint64_t first = 0;
    for (const std::string& name : names) {
        std::string otherStamp;
        uint64_t counter = 0;
        if (ParseCorruptName(name, otherStamp, counter) && otherStamp == stamp) {
            first = std::max(first, counter + 1);
        }
    }
    for (uint64_t n = first; n < first + 1000; ++n) {
        const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
        const std::string target = PathOf(name);
        // link never replaces an existing name, so no earlier damaged file is overwritten.
        int err = fs_->Link(path, target);
        if (err == EEXIST) continue;
        if (err == 0) {
            int unlinkErr = fs_->Unlink(path);
            if (unlinkErr != 0 && unlinkErr != ENOENT) {
                log::EngineWarning("prefs: kept a copy of " + path + " as " + target +
                                   " but cannot remove it: " + ErrnoText(unlinkErr));
            }
            return target;
        }
        // No hard links here (or a folder in the file's place): rename to a name still free.
        fs_->ListDir(dir_, names);
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        err = fs_->Rename(path, target);
        if (err == 0) return target;
        log::EngineError("prefs: cannot move " + path + " to " + target + ": " + ErrnoText(err));
        return {};
    }
    return {};
}

void PrefsStore::PruneCorrupt(const LoadResult& result, std::vector<std::string>& pruned) {
    std::vector<std::string> names;
    if (fs_->ListDir(dir_, names) != 0) return;
    struct Item {
        std::string stamp;
        uint64_t counter;
        std::string path;
    };
    std::vector<Item> items;
    for (const std::string& name : names) {
        Item item;
        if (ParseCorruptName(name, item.stamp, item.counter)) {
            item.path = PathOf(name);
            items.push_back(std::move(item));
        }
    }
    if (items.size() <= kKeptCorruptFiles) return;
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return std::tie(a.stamp, a.counter) < std::tie(b.stamp, b.counter);
    });
    size_t excess = items.size() - kKeptCorruptFiles;
    for (const Item& item : items) {
        if (excess == 0) break;
        // A file set aside just now is kept even if a clock set back makes its name look old.
        if (std::find(result.movedAside.begin(), result.movedAside.end(), item.path) !=
            result.movedAside.end()) {
            continue;
        }
        // A name can be planted or a file restored by hand: whatever decodes as a save stays.
        std::string bytes;
        if (fs_->ReadFile(item.path, bytes) == 0 && prefs::Decode(bytes).ok) {
            log::EngineWarning("prefs: " + item.path + " holds a valid save; it is kept");
            continue;
        }
        int err = fs_->Unlink(item.path);
        if (err == 0) {
            pruned.push_back(item.path);
            log::EngineWarning("prefs: removed the old damaged copy " + item.path +
                               " (the newest " + std::to_string(kKeptCorruptFiles) + " are kept)");
            --excess;
        } else {
            log::EngineWarning("prefs: cannot remove old " + item.path + ": " + ErrnoText(err));
        }
    }
}

LoadResult PrefsStore::Load() {
    LoadResult result;
    DiskState state = ScanDisk(result);
    values_ = std::move(state.chosen.entries);
    generation_ = state.newestGeneration;
    baseGeneration_ = state.chosen.generation;
    mainValid_ = state.mainValid;
    unreadable_ = result.unreadable;
    journal_.clear();
    scanned_ = true;
    RememberMain();
    // Loaded from the backup: write a good main file again at the next chance.
    dirty_ = state.source == LoadSource::Backup;
    if (state.source == LoadSource::Backup) {
        log::EngineWarning("prefs: loaded the backup " + result.loadedPath + " (generation " +
                           std::to_string(result.generation) + ")");
    } else if (state.source == LoadSource::Fresh && !result.movedAside.empty()) {
        log::EngineWarning("prefs: no valid progress file left in " + dir_ + "; starting fresh");
    }
    return result;
}

// ---- saving ----

// The error that stopped it, from the highest folder that could not be made: a read-only
// parent is reported as such, not as the missing folder below it.
int PrefsStore::MakeDirs(const std::string& dir, int depth) {
    int err = fs_->MakeDir(dir);
    if (err == ENOENT && depth < 64 && ParentOf(dir) != dir) {
        int parentErr = MakeDirs(ParentOf(dir), depth + 1);
        if (parentErr != 0 && parentErr != EEXIST) return parentErr;
        err = fs_->MakeDir(dir);
    }
    if (err == 0) fs_->FsyncDir(ParentOf(dir));
    return err;
}

// Keeps the current good main file as the backup. A hard link leaves prefs.json in place the
// whole time; only where links are not supported does the file briefly live as the backup alone.
void PrefsStore::RotateBackup() {
    if (!mainValid_) return;  // never let a damaged or missing main replace a good backup
    const std::string main = MainPath();
    const std::string backup = BackupPath();
    const std::string linkPath = NewTempPath();
    int err = fs_->Link(main, linkPath);
    if (err == 0) {
        err = fs_->Rename(linkPath, backup);
        if (err == 0) return;
        fs_->Unlink(linkPath);
        log::EngineWarning("prefs: cannot keep " + main + " as " + backup + ": " + ErrnoText(err));
        return;
    }
    if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS) {
        err = fs_->Rename(main, backup);
        if (err == 0) {
            mainValid_ = false;
            return;
        }
    }
    log::EngineWarning("prefs: cannot keep " + main + " as " + backup + ": " + ErrnoText(err));
}

bool PrefsStore::Failed(std::string message) {
    log::EngineError(message);
    lastError_ = std::move(message);
    return false;
}

void PrefsStore::RememberMain() {
    FileIdentity id;
    if (fs_->Identify(MainPath(), id) == 0) {
        mainSeen_ = id;
    } else {
        mainSeen_.reset();
    }
}

bool PrefsStore::RetryUnreadable(const std::string& tail) {
    while (!unreadable_.empty()) {
        const std::string path = unreadable_.front();
        std::string bytes;
        int err = fs_->ReadFile(path, bytes);
        if (err != 0 && err != ENOENT && err != ENOTREG && err != ELOOP) {
            return Failed("prefs: " + path + " still cannot be read: " + ErrnoText(err) +
                          "; not saving over it" + tail);
        }
        unreadable_.erase(unreadable_.begin());
        if (err != 0) continue;  // gone or no file at all: nothing of the player's to keep
        prefs::Decoded decoded = prefs::Decode(bytes);
        if (!decoded.ok) {
            std::string aside = MoveAside(path);
            log::EngineWarning("prefs: " + path + " can be read again but is damaged (" +
                               decoded.error + ")" + (aside.empty() ? "" : "; kept as " + aside));
            continue;
        }
        if (path == MainPath()) mainValid_ = true;
        generation_ = std::max(generation_, decoded.generation);
        if (decoded.generation <= baseGeneration_) continue;
        // Newer than what this run started from: its progress comes back, and this run's own
        // writes go over it as if the file had been read at the start.
        log::EngineWarning("prefs: " + path + " can be read again; its progress (generation " +
                           std::to_string(decoded.generation) +
                           ") is taken back with this run's changes applied over it");
        values_ = std::move(decoded.entries);
        baseGeneration_ = decoded.generation;
        for (const Write& w : journal_) {
            if (w.kind == Write::Set) {
                values_.insert_or_assign(w.key, w.value);
            } else if (w.kind == Write::Erase) {
                values_.erase(w.key);
            } else {
                values_.clear();
            }
        }
        dirty_ = true;
    }
    journal_.clear();
    return true;
}

// Another process (a second copy of the game, a sync tool) may have written prefs.json since this
// store last saw it: that file is kept as the backup rather than silently replaced.
void PrefsStore::NoteIfMainReplaced() {
    FileIdentity now;
    int err = fs_->Identify(MainPath(), now);
    std::optional<FileIdentity> seen = err == 0 ? std::optional(now) : std::nullopt;
    if (seen == mainSeen_) return;
    mainSeen_ = seen;
    if (!seen) {
        mainValid_ = false;
        return;
    }
    std::string bytes;
    prefs::Decoded decoded;
    if (fs_->ReadFile(MainPath(), bytes) == 0) decoded = prefs::Decode(bytes);
    if (!decoded.ok) {
        mainValid_ = false;
        return;
    }
    log::EngineWarning("prefs: " + MainPath() +
                       " was changed by another program since it was read (another copy of the "
                       "game?); it is kept as " +
                       BackupPath());
    mainValid_ = true;
    generation_ = std::max(generation_, decoded.generation);
}

bool PrefsStore::Save(SaveAttempt attempt) {
    const std::string tail = attempt == SaveAttempt::Last
                                 ? "; the progress of this run is lost"
                                 : "; progress is kept in memory for the next save";
    if (!scanned_) {
        // Saving before any load: still find the newest generation and keep the files there safe.
        LoadResult ignored;
        DiskState state = ScanDisk(ignored);
        generation_ = std::max(generation_, state.newestGeneration);
        mainValid_ = state.mainValid;
        unreadable_ = ignored.unreadable;
        scanned_ = true;
        RememberMain();
    }
    if (!RetryUnreadable(tail)) return false;
    NoteIfMainReplaced();
    // At the top of the count the generation stays put: a tie goes to the main file, which is
    // written last, so the newest save still wins instead of wrapping below the backup.
    const uint64_t next =
        generation_ == std::numeric_limits<uint64_t>::max() ? generation_ : generation_ + 1;
    if (next == generation_) {
        log::EngineWarning("prefs: the save count is at its maximum and stays there");
    }
    const std::string bytes = prefs::Encode(next, values_);
    if (int err = MakeDirs(dir_, 0); err != 0 && err != EEXIST) {
        return Failed("prefs: cannot create the data folder " + dir_ + ": " + ErrnoText(err) +
                      tail);
    }

    std::string temp;
    int fd = -1;
    int err = EEXIST;
    for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
        temp = NewTempPath();
        err = fs_->CreateExclusive(temp, fd);
    }
    if (err != 0) return Failed("prefs: cannot create " + temp + ": " + ErrnoText(err) + tail);
    auto fail = [&](const char* step, int failure, bool stillOpen) {
        if (stillOpen) fs_->Close(fd);
        fs_->Unlink(temp);
        return Failed("prefs: cannot " + std::string(step) + " " + temp + ": " +
                      ErrnoText(failure) + "; " + MainPath() + " is unchanged" + tail);
    };
    if ((err = fs_->Write(fd, bytes)) != 0) return fail("write", err, true);
    if ((err = fs_->Fsync(fd)) != 0) return fail("flush", err, true);
    if ((err = fs_->Close(fd)) != 0) return fail("close", err, false);

    RotateBackup();
    if ((err = fs_->Rename(temp, MainPath())) != 0) {
        fs_->Unlink(temp);
        return Failed("prefs: cannot rename " + temp + " to " + MainPath() + ": " + ErrnoText(err) +
                      tail);
    }
    generation_ = next;
    baseGeneration_ = next;
    mainValid_ = true;
    RememberMain();
    if ((err = fs_->FsyncDir(dir_)) != 0) {
        // The new file is in place but may not survive a power cut: save again next time.
        return Failed("prefs: cannot flush the folder " + dir_ + " after writing " + MainPath() +
                      ": " + ErrnoText(err));
    }
    dirty_ = false;
    lastError_.clear();
    return true;
}

// ---- the data folder and the engine's store ----

std::string PrefsStore::DefaultDataDir() {
    return UserDir("XDG_DATA_HOME", ".local/share");
}

PrefsStore* PrefsStore::Of(Engine& engine) {
    const Link* link = engine.Get<Link>();
    return link ? link->store : nullptr;
}

void PrefsStore::Install(Engine& engine, PrefsStore* store) {
    Link* link = engine.Get<Link>();
    if (!link) link = engine.Install(std::make_shared<Link>());
    link->Set(store);
}

}  // namespace sh
