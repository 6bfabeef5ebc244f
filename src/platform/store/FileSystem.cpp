/*
 * Wraps the POSIX file calls so that each failure comes back as a nonzero error number, which
 * ErrnoText turns into words for a message. ReplaceFile is built on the FileSystem interface
 * alone, so it works the same over a test's version. The class keeps no state: descriptors belong
 * to the caller between CreateExclusive and Close, while ReadFile, ListDir and FsyncDir open and
 * close their own.
 */
#include "platform/store/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sh {

namespace {

// A progress file is a few kilobytes; anything this big is not ours and would only eat memory.
constexpr size_t kMaxReadBytes = size_t{64} << 20;

// A failure must never be reported as 0, which callers read as success, so an unset errno becomes
// EIO.
int Errno() {
    return errno != 0 ? errno : EIO;
}

// strerror_r comes in two kinds, told apart by what it returns: the GNU one returns the text,
// which may or may not live in the buffer; the POSIX one (musl's, the web build's) fills the
// buffer and returns 0 or an error number.
[[maybe_unused]] const char* ErrorText(const char* gnuText, const char*) {
    return gnuText;
}
// Overload resolution on strerror_r's return type picks one of the two, and the other goes unused
// in that build. Null here makes ErrnoText fall back to the bare number, such as "errno 9999".
[[maybe_unused]] const char* ErrorText(int posixResult, const char* buffer) {
    return posixResult == 0 ? buffer : nullptr;
}

}  // namespace

std::string ErrnoText(int err) {
    // Tested first because ENOTREG is this program's own number and strerror_r has no text for it.
    if (err == ENOTREG) return "not a regular file";
    char buffer[256];
    const char* text = ErrorText(strerror_r(err, buffer, sizeof buffer), buffer);
    return text != nullptr ? std::string(text) : "errno " + std::to_string(err);
}

// O_EXCL also refuses a symbolic link at the name, even a dangling one, so nothing is created
// through a link. On failure fd is -1.
int PosixFileSystem::CreateExclusive(const std::string& path, int& fd) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd < 0 ? Errno() : 0;
}

// Each pass drops what the kernel took: of 100 bytes with 60 written, the next call gets the last
// 40. Empty data succeeds without a call.
int PosixFileSystem::Write(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Errno();
        }
        // No progress and no error would otherwise loop for ever.
        if (n == 0) return EIO;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

int PosixFileSystem::Fsync(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return Errno();
    }
    return 0;
}

int PosixFileSystem::Close(int fd) {
    // Retrying close after EINTR on Linux could close someone else's descriptor.
    return ::close(fd) != 0 && errno != EINTR ? Errno() : 0;
}

bool ReplaceFile(FileSystem& fs, const std::string& path, std::string_view data,
                 std::string& error) {
    // The temporary name is in the same folder because rename cannot cross file systems.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    int fd = -1;
    int err = fs.CreateExclusive(temp, fd);
    if (err == EEXIST) {
        // Left by a run of this process id that died mid-write.
        fs.Unlink(temp);
        // One retry only: if the leftover could not be removed, this gives EEXIST again and that
        // is what gets reported.
        err = fs.CreateExclusive(temp, fd);
    }
    if (err != 0) {
        error = "cannot write " + path + ": " + ErrnoText(err);
        return false;
    }
    err = fs.Write(fd, data);
    if (err == 0) err = fs.Fsync(fd);
    // Close runs even after a failed write, so the descriptor is not leaked. The first error is
    // the one kept, but a close error alone also stops the rename, since some file systems report
    // a failed write only here.
    const int closed = fs.Close(fd);
    if (err == 0) err = closed;
    if (err == 0) {
        err = fs.Rename(temp, path);
        if (err != 0) {
            fs.Unlink(temp);
            error = "cannot write " + path + ": " + ErrnoText(err);
            return false;
        }
        return true;
    }
    fs.Unlink(temp);
    error = "cannot write " + path + ": " + ErrnoText(err);
    return false;
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) != 0 ? Errno() : 0;
}

int PosixFileSystem::Link(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) != 0 ? Errno() : 0;
}

int PosixFileSystem::Unlink(const std::string& path) {
    return ::unlink(path.c_str()) != 0 ? Errno() : 0;
}

// On every nonzero return `out` is empty, so a caller never sees part of a file.
int PosixFileSystem::ReadFile(const std::string& path, std::string& out) {
    out.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // ENXIO is what opening a socket gives, so it is reported as not a regular file.
    if (fd < 0) return errno == ENXIO ? ENOTREG : Errno();
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int err = Errno();
        ::close(fd);
        return err;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return ENOTREG;
    }
    // Refuses a large file before reading it. The loop below checks again, because a file can grow
    // while it is read.
    if (info.st_size > 0 && static_cast<uint64_t>(info.st_size) > kMaxReadBytes) {
        ::close(fd);
        return EFBIG;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = Errno();
            ::close(fd);
            out.clear();
            return err;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > kMaxReadBytes) {
            ::close(fd);
            out.clear();
            return EFBIG;
        }
    }
    ::close(fd);
    return 0;
}

int PosixFileSystem::Identify(const std::string& path, FileIdentity& id) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return Errno();
    id.device = static_cast<uint64_t>(info.st_dev);
    id.inode = static_cast<uint64_t>(info.st_ino);
    id.size = static_cast<uint64_t>(info.st_size);
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020.
    id.modifiedNs = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    return 0;
}

int PosixFileSystem::ListDir(const std::string& dir, std::vector<std::string>& names) {
    names.clear();
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) return Errno();
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before every call because emplace_back may change it.
    errno = 0;
    while (dirent* entry = ::readdir(handle)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    int err = errno;
    ::closedir(handle);
    // After a read error the names gathered so far stay in `names`, so a caller must look at the
    // result.
    return err;
}

int PosixFileSystem::MakeDir(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) != 0 ? Errno() : 0;
}

int PosixFileSystem::FsyncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Errno();
    // Goes through the virtual Fsync, so a test that overrides Fsync affects folders too.
    int err = Fsync(fd);
    ::close(fd);
    return err;
}

int64_t PosixFileSystem::Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

PosixFileSystem& PosixFileSystem::Instance() {
    // Built on the first call and shared by all callers.
    static PosixFileSystem instance;
    return instance;
}

}  // namespace sh
