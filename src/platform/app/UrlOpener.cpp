// The desktop's opener: a child process (xdg-open unless the game names another) per address,
// reaped once it has handed the page to the browser.
#include "platform/app/App.h"
#include "platform/core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sh {

bool App::Launch(const std::string& address) {
    ReapOpeners(false);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The opener starts with no signal blocked and the default SIGPIPE, whatever the game set.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = opener_;
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        log::EngineWarning("OpenURL could not start " + program + " for '" + address +
                           "': " + std::strerror(rc));
        return false;
    }
    openers_.push_back(int(pid));
    return true;
}

void App::ReapOpeners(bool wait) {
    for (size_t i = openers_.size(); i-- > 0;) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid_t(openers_[i]), &status, wait ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r != 0) openers_.erase(openers_.begin() + std::ptrdiff_t(i));
    }
}

}  // namespace sh
