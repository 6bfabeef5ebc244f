// What the fuzz targets share: a quiet log, and bytes turned into a regular file the readers
// can open by path (they accept regular files only).
#pragma once

#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace sh::fuzz {

// Log lines are the readers' reports; printing them would only slow the run.
inline Logger& QuietLog() {
    static Logger* logger = [] {
        auto* l = new Logger();
        l->SetEcho(false);
        Logger::SetCurrent(l);
        return l;
    }();
    return *logger;
}

// An in-memory file holding the bytes, reachable by path while the object lives.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size) {
        fd_ = ::memfd_create("fuzz", MFD_CLOEXEC);
        if (fd_ >= 0 && size > 0) {
            [[maybe_unused]] ssize_t n = ::write(fd_, data, size);
        }
    }
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_ = -1;
};

}  // namespace sh::fuzz
