// The few file operations the saved-progress store needs, behind one seam so tests can make any
// of them fail (a full disk, a dying device, a read-only folder) and watch the store cope.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

// ReadFile's answer for a name that is not a regular file. Linux has no errno of its own for it.
inline constexpr int ENOTREG = 0x10000;

// Enough of a file's inode to tell a replaced or rewritten file from the one last seen.
struct FileIdentity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Every operation returns 0 on success or the errno value that made it fail; none throws.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Creates a new file for writing; fails with EEXIST when the name is taken.
    virtual int CreateExclusive(const std::string& path, int& fd) = 0;
    // Writes all of data (short writes and EINTR are retried inside).
    virtual int Write(int fd, std::string_view data) = 0;
    virtual int Fsync(int fd) = 0;
    virtual int Close(int fd) = 0;
    // Replaces `to` atomically when it exists.
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    // Never replaces: fails with EEXIST when `to` exists.
    virtual int Link(const std::string& from, const std::string& to) = 0;
    virtual int Unlink(const std::string& path) = 0;
    // ENOENT when the file is missing. Only regular files are read: a symbolic link is ELOOP (never
    // followed, so a planted link cannot point the game at another file) and anything else
    // (a FIFO, a device, a folder) is ENOTREG; neither blocks.
    virtual int ReadFile(const std::string& path, std::string& out) = 0;
    // Who a name stands for right now, to see whether another process replaced a file since it
    // was read. ENOENT when the name is free; a symbolic link is described, not followed.
    virtual int Identify(const std::string& path, FileIdentity& id) = 0;
    // Entry names without "." and "..".
    virtual int ListDir(const std::string& dir, std::vector<std::string>& names) = 0;
    // One level only; EEXIST when it is there already.
    virtual int MakeDir(const std::string& path) = 0;
    // Makes renames and new names inside the folder survive a power cut.
    virtual int FsyncDir(const std::string& dir) = 0;
    // Seconds since the epoch, UTC; names the files moved aside.
    virtual int64_t Now() = 0;
};

// The real thing. Its methods stay virtual so a test can override just the one it breaks.
class PosixFileSystem : public FileSystem {
public:
    int CreateExclusive(const std::string& path, int& fd) override;
    int Write(int fd, std::string_view data) override;
    int Fsync(int fd) override;
    int Close(int fd) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Link(const std::string& from, const std::string& to) override;
    int Unlink(const std::string& path) override;
    int ReadFile(const std::string& path, std::string& out) override;
    int Identify(const std::string& path, FileIdentity& id) override;
    int ListDir(const std::string& dir, std::vector<std::string>& names) override;
    int MakeDir(const std::string& path) override;
    int FsyncDir(const std::string& dir) override;
    int64_t Now() override;

    static PosixFileSystem& Instance();
};

// errno text for log lines ("No space left on device"; ENOTREG reads "not a regular file").
std::string ErrnoText(int err);

// Writes `data` as the regular file `path`: a new file beside it, synced, then renamed over the
// name. A FIFO or a device at the name is replaced, never opened (so nothing blocks), and a full
// disk leaves no cut file behind. False with `error` naming the path and the reason.
bool ReplaceFile(FileSystem& fs, const std::string& path, std::string_view data,
                 std::string& error);

}  // namespace sh
