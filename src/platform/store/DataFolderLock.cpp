/*
 * Take opens or creates prefs.lock, accepts it only if it is a regular file, then asks for an
 * exclusive flock without waiting. The descriptor kept in fd_ is what holds the lock, so failing
 * paths close theirs and leave fd_ alone.
 */
#include "platform/store/DataFolderLock.h"

#include "platform/store/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sh {

// Closing the descriptor releases the flock; the file itself stays in the folder for the next run
// to lock.
DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Outcome DataFolderLock::Take(const std::string& dir, std::string& why) {
    const std::string path = dir + "/prefs.lock";
    // O_CLOEXEC stops a program started from here inheriting the lock. O_TRUNC is left out because
    // the file may hold the process id of a running copy.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        int err = errno;
        why = "cannot open " + path + ": " +
              (err == ELOOP    ? std::string("it is a symbolic link")
               : err == EISDIR ? std::string("it is a folder")
                               : ErrnoText(err));
        return Outcome::Failed;
    }
    // A lock on a FIFO or a device keeps nobody out: another copy may open something else there.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "cannot lock " + path + ": it is not a regular file";
        ::close(fd);
        return Outcome::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EWOULDBLOCK) {
            char pid[32] = {};
            ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
            // A failed or empty read gives an empty holder, and the message then leaves out the
            // process part.
            std::string_view holder(pid, n > 0 ? static_cast<size_t>(n) : 0);
            while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) {
                holder.remove_suffix(1);
            }
            why = "another copy of the game" +
                  (holder.empty() ? std::string() : " (process " + std::string(holder) + ")") +
                  " is playing from " + dir;
            ::close(fd);
            return Outcome::HeldElsewhere;
        }
        why = "cannot lock " + path + ": " + ErrnoText(err);
        ::close(fd);
        return Outcome::Failed;
    }
    // The process id is only for the message a second copy shows.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Without the cut, "812\n" written over "40321\n" would leave "1\n" behind it.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    return Outcome::Taken;
}

}  // namespace sh
