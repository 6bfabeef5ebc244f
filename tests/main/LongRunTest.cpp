// An hour of game time in the play scene, headless, through the real executable: no error line
// may be logged, and the peak memory is printed for the record.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

// g++ names the address sanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define SH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SH_ADDRESS_SANITIZER 1
#endif
#endif

namespace sh::test {
namespace {

TEST(LongRunTest, AnHourOfPlayLogsNoErrors) {
#ifdef SH_ADDRESS_SANITIZER
    GTEST_SKIP() << "the hour-long run is measured in the optimised build";
#endif
    TempDir dir;
    // 216 000 frames of 1/60 s; counted in frames so a frozen world (time scale 0) still ends.
    const std::string scenario =
        dir.Write("hour.scn", "load Gameplay\nwait-frames 216000\nprint timescale\n");
    const std::string err = dir.File("stderr.txt");
    const std::string out = dir.File("stdout.txt");
    std::vector<std::string> args = {SH_SNEAKHOUSE_EXE, "--headless",     "--scenario",  scenario,
                                     "--data-dir",      dir.File("data"), "--fresh-data"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream log(err);
    int errors = 0;
    for (std::string line; std::getline(log, line);) {
        if (line.find("error]") != std::string::npos ||
            line.find("exception") != std::string::npos) {
            if (++errors <= 5) ADD_FAILURE() << line;
        }
    }
    EXPECT_EQ(errors, 0);
    std::ifstream printed(out);
    std::stringstream text;
    text << printed.rdbuf();
    std::printf("an hour of play: peak resident memory %ld KiB, %.1f s of CPU, %s", usage.ru_maxrss,
                double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6,
                text.str().c_str());
}

}  // namespace
}  // namespace sh::test
