// The real executable under SIGINT, SIGTERM and SIGHUP: a scenario run and a plain run both end
// through the quit path, promptly, with the signal's exit status.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to posix_spawn below, so the child runs with this test's own environment.
extern char** environ;

namespace sh::test {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Waits up to `seconds` for the child; -1 when it is still running.
int WaitFor(pid_t pid, double seconds) {
    // The steady clock keeps the limit true even if the system time is changed during the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // With WNOHANG the call returns 0 while the child runs, so the loop polls. Once it returns
        // the pid, the child is reaped and its pid must not be waited for again.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // A death by signal is moved above 1000, out of the range of exit statuses: a child
            // killed by an uncaught SIGINT gives 1002, while one that handles it and exits with
            // 130 gives 130.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

TEST(StopSignalTest, EveryRunModeQuitsThroughTheSavePath) {
    TempDir dir;
    const std::string scenario = dir.Write("long.scn", "wait 1000000\n");
    struct Mode {
        const char* label;
        std::vector<std::string> args;
    };
    const Mode modes[] = {
        {"scenario", {"--scenario", scenario}},
        {"plain frames", {"--seconds", "1000000"}},
    };
    for (const Mode& mode : modes) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(mode.label) + " " + strsignal(signal));
            // Each run gets its own directory and log, such as "data-s2" for the scenario under
            // SIGINT. The labels must differ in their first letter, or two modes would share a
            // directory.
            const std::string data =
                dir.File(std::string("data-") + mode.label[0] + std::to_string(signal));
            const std::string err = data + ".stderr";
            std::vector<std::string> args = {SH_SNEAKHOUSE_EXE, "--headless", "--data-dir", data,
                                             "--fresh-data"};
            args.insert(args.end(), mode.args.begin(), mode.args.end());
            std::vector<char*> argv;
            // The pointers lead into the strings of args, so args must stay unchanged until the
            // spawn is done.
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // The child's stderr goes to a file because the test reads it while the child is still
            // running.
            posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
            posix_spawn_file_actions_destroy(&actions);

            // Until the game is playing: its first scene switch is logged.
            for (int i = 0; i < 500 && ReadAll(err).find("scene") == std::string::npos; ++i) {
                // At most 500 waits of 20 ms, about 10 seconds. After that the signal is sent
                // anyway and the checks below decide.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ::kill(pid, signal);
            const int status = WaitFor(pid, 60);
            // A child that ignored the signal is killed and reaped so it can't outlive the test.
            // The status stays -1, so the next check still fails.
            if (status == -1) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
            // For example 130 for SIGINT, reached by a normal exit and not by dying from the
            // signal.
            EXPECT_EQ(status, 128 + signal) << ReadAll(err);
            EXPECT_NE(ReadAll(err).find("saving and quitting"), std::string::npos) << ReadAll(err);
        }
    }
}

}  // namespace
}  // namespace sh::test
