// The real executable, saving as fast as it can, is killed with SIGKILL at random moments, over
// and over. After each kill the next start must find the last generation the game acknowledged
// or the one it was writing, and no file may have been damaged or lost.
#include "platform/store/PrefsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace sh::test {
namespace {

constexpr int kKills = 300;

// Reads what the child printed so far; returns the last acknowledged generation seen, or -1.
int64_t LastAcknowledged(const std::string& text) {
    const std::string mark = "saved generation ";
    int64_t last = -1;
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) break;  // a line cut by the kill is no acknowledgement
        last = std::stoll(text.substr(at + mark.size(), end - at - mark.size()));
    }
    return last;
}

TEST(KillLoopTest, EveryRestartFindsTheLastAcknowledgedSaveOrTheNext) {
    TempDir dir;
    std::string script;
    for (int i = 1; i <= 20000; ++i) {
        script += "store-set Counter " + std::to_string(i) + "\nsave\n";
    }
    const std::string scenario = dir.Write("saves.scn", script);
    const std::string data = dir.File("data");
    std::mt19937 random(20261223);
    int64_t acknowledged = 0;
    int midSave = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        std::vector<std::string> args = {SH_SNEAKHOUSE_EXE, "--headless", "--quiet", "--scenario",
                                         scenario,          "--data-dir", data};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::fcntl(out[0], F_SETFL, O_NONBLOCK);

        // Until the first save of this run is acknowledged, then a random moment later.
        std::string printed;
        char buffer[4096];
        auto drain = [&] {
            for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
                printed.append(buffer, size_t(n));
            }
        };
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (LastAcknowledged(printed) < 0 && std::chrono::steady_clock::now() < giveUp) {
            drain();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(random)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::fcntl(out[0], F_SETFL, 0);
        drain();
        ::close(out[0]);

        const int64_t acked = LastAcknowledged(printed);
        ASSERT_GE(acked, acknowledged) << printed.substr(0, 200);
        acknowledged = acked;
        PrefsStore store(data);
        LoadResult r = store.Load();
        ASSERT_TRUE(r.movedAside.empty()) << "a kill damaged a file";
        ASSERT_NE(r.source, LoadSource::Fresh) << "the saves are gone";
        const int64_t found = int64_t(store.generation());
        ASSERT_TRUE(found == acked || found == acked + 1)
            << "found generation " << found << ", last acknowledged " << acked;
        if (found == acked + 1) ++midSave;
        acknowledged = found;
    }
    std::printf(
        "%d kills through the game, %d after a save the game had not acknowledged yet; "
        "last generation %lld\n",
        kKills, midSave, static_cast<long long>(acknowledged));
}

}  // namespace
}  // namespace sh::test
