// Shared by the store and progress tests: a throw-away data folder, a captured log, and a file
// system whose operations can be told to fail.
#pragma once

#include "platform/core/Log.h"
#include "platform/store/FileSystem.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace sh::test {

// Its own name: the shared support library, linked into the same executable, has a TempDir of
// another shape, and two inline classes of one name would be one class to the linker.
class PrefsDir {
public:
    PrefsDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sh-prefs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~PrefsDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrefsDir(const PrefsDir&) = delete;
    PrefsDir& operator=(const PrefsDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives entries in no specified order; sorting lets tests compare the
        // result with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> NamesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& name : Names()) {
            // Searching backwards from position 0 can only match at the very start, so this is a
            // prefix test that does not scan the rest of the name.
            if (name.rfind(prefix, 0) == 0) out.push_back(name);
        }
        return out;
    }
    // Drops everything inside, keeping the folder.
    void Clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            std::filesystem::remove_all(entry.path());
        }
    }

private:
    std::string path_;
};

// A file that cannot be opened reads as an empty string, just like an empty file, so check Names
// when the difference matters.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Installs a quiet, capturing logger for the life of the object.
class CapturedLog {
public:
    CapturedLog() {
        logger_.SetEcho(false);
        // Capture starts before the logger is installed, so the first message sent through it is
        // already kept.
        logger_.StartCapture();
        Logger::SetCurrent(&logger_);
    }
    // Logger holds a plain pointer to logger_, so it is cleared here, before the member itself is
    // destroyed.
    ~CapturedLog() { Logger::SetCurrent(nullptr); }
    std::vector<std::string> Texts() const { return logger_.CapturedTexts(true); }
    bool Mentions(const std::string& a, const std::string& b = {}) const {
        for (const std::string& text : Texts()) {
            // Both parts must occur in the same message, in either order. With b left at its
            // default, find returns 0 and a alone decides.
            if (text.find(a) != std::string::npos && text.find(b) != std::string::npos) return true;
        }
        return false;
    }

private:
    Logger logger_;
};

enum class Op { Create, Write, Fsync, Close, Rename, Link, Unlink, Read, List, MakeDir, FsyncDir };

// The table is indexed by the enum's value, so its order must follow Op exactly: Op::Rename is 4
// and names[4] is "rename".
inline const char* OpName(Op op) {
    static const char* names[] = {"create", "write", "fsync", "close", "rename",  "link",
                                  "unlink", "read",  "list",  "mkdir", "fsyncdir"};
    return names[static_cast<int>(op)];
}

// The real file system, except that an armed operation fails with the given errno.
class FaultyFileSystem : public PosixFileSystem {
public:
    void Fail(Op op, int err) { faults_[op] = err; }
    // Only operations on this one path fail; the rest of the folder behaves.
    void FailOnly(Op op, const std::string& path, int err) {
        faults_[op] = err;
        onlyPath_ = path;
    }
    // Clears the faults and the path filter, but leaves the call counts and a clock set with
    // SetNow as they are.
    void Heal() {
        faults_.clear();
        onlyPath_.clear();
    }
    void SetNow(int64_t seconds) { now_ = seconds; }
    // Failed attempts count too, because Hit adds to the count before it looks for a fault.
    int Calls(Op op) const {
        auto it = calls_.find(op);
        return it == calls_.end() ? 0 : it->second;
    }

    int CreateExclusive(const std::string& path, int& fd) override {
        if (int err = Hit(Op::Create)) return err;
        return PosixFileSystem::CreateExclusive(path, fd);
    }
    int Write(int fd, std::string_view data) override {
        if (int err = Hit(Op::Write)) {
            // A full disk often takes part of the data first.
            PosixFileSystem::Write(fd, data.substr(0, data.size() / 2));
            return err;
        }
        return PosixFileSystem::Write(fd, data);
    }
    int Fsync(int fd) override {
        if (int err = Hit(Op::Fsync)) return err;
        return PosixFileSystem::Fsync(fd);
    }
    int Close(int fd) override {
        int real = PosixFileSystem::Close(fd);  // the descriptor is gone either way
        // An armed fault takes the place of whatever the real close returned.
        if (int err = Hit(Op::Close)) return err;
        return real;
    }
    int Rename(const std::string& from, const std::string& to) override {
        if (int err = Hit(Op::Rename)) return err;
        return PosixFileSystem::Rename(from, to);
    }
    int Link(const std::string& from, const std::string& to) override {
        if (int err = Hit(Op::Link)) return err;
        return PosixFileSystem::Link(from, to);
    }
    int Unlink(const std::string& path) override {
        if (int err = Hit(Op::Unlink)) return err;
        return PosixFileSystem::Unlink(path);
    }
    int ReadFile(const std::string& path, std::string& out) override {
        if (int err = Hit(Op::Read, path)) return err;
        return PosixFileSystem::ReadFile(path, out);
    }
    int ListDir(const std::string& dir, std::vector<std::string>& names) override {
        if (int err = Hit(Op::List)) return err;
        return PosixFileSystem::ListDir(dir, names);
    }
    int MakeDir(const std::string& path) override {
        if (int err = Hit(Op::MakeDir, path)) return err;
        return PosixFileSystem::MakeDir(path);
    }
    int FsyncDir(const std::string& dir) override {
        if (int err = Hit(Op::FsyncDir)) return err;
        return PosixFileSystem::FsyncDir(dir);
    }
    // Any negative value means the real clock, so SetNow(-1) returns to it.
    int64_t Now() override { return now_ >= 0 ? now_ : PosixFileSystem::Now(); }

private:
    // Counts the call, then returns the errno to fail with, or 0 to let the real operation run.
    // ReadFile and MakeDir are the callers that pass a path.
    int Hit(Op op, const std::string& path = {}) {
        ++calls_[op];
        auto it = faults_.find(op);
        if (it == faults_.end()) return 0;
        // The condition groups as (no filter, or the path matches) before the ?: applies. The one
        // filter covers all armed faults until Heal or another FailOnly changes it.
        return onlyPath_.empty() || path == onlyPath_ ? it->second : 0;
    }

    std::map<Op, int> faults_;
    std::map<Op, int> calls_;
    std::string onlyPath_;
    int64_t now_ = -1;
};

}  // namespace sh::test
