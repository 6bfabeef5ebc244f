// Keeps a second copy of the game off a data folder that another copy is playing from: the one
// that quit last would otherwise write its memory over the other's progress.
#pragma once

#include <string>

namespace sh {

// An advisory lock on <dir>/prefs.lock, held for the life of the object (and by the kernel only
// while the process lives, so a crash never leaves the folder locked).
class DataFolderLock {
public:
    enum class Outcome { Taken, HeldElsewhere, Failed };

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // `why` says who holds it (with their process id) or what failed. Failed is as much a reason
    // to stop as HeldElsewhere: a folder that cannot be locked cannot keep a second copy out.
    Outcome Take(const std::string& dir, std::string& why);
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace sh
