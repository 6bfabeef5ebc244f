// A real process saving in a loop is killed at random moments; every time, the next start must
// see exactly the last acknowledged save or the one after it, never a mix and never older.
#include "platform/store/PrefsStore.h"
#include "platform/store/PrefsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sh {
namespace {

constexpr int kKills = 200;
constexpr int kIntKeys = 6;

std::string IntKey(int k) {
    return "Gen" + std::to_string(k);
}

// Some bulk so that writing the file takes a while and kills land inside it.
const std::string kPadding(4096, 'p');

bool WriteGeneration(PrefsStore& store, uint64_t g) {
    for (int k = 0; k < kIntKeys; ++k) store.SetInt(IntKey(k), static_cast<int32_t>(g));
    store.SetFloat("GenF", static_cast<float>(g));
    store.SetString("GenS", std::to_string(g) + kPadding);
    return store.Save();
}

// Child side: never returns, never runs the test framework's exit path.
[[noreturn]] void SaveForever(const std::string& dir, int ackFd) {
    PrefsStore store(dir);
    store.Load();
    uint64_t g = static_cast<uint64_t>(store.GetInt(IntKey(0)));
    if (::write(ackFd, &g, sizeof g) != sizeof g) ::_exit(3);  // ready, starting from g
    for (;;) {
        if (!WriteGeneration(store, ++g)) ::_exit(2);
        if (::write(ackFd, &g, sizeof g) != sizeof g) ::_exit(3);
    }
}

// How long one save takes in this build on this disk, so kills spread over a few saves
// whether the build is optimised or sanitised.
int SaveMicros() {
    test::PrefsDir scratch;
    PrefsStore store(scratch.Path());
    store.Load();
    WriteGeneration(store, 1);
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t g = 2; g < 7; ++g) WriteGeneration(store, g);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() /
                            5);
}

// Stops the child when a failed assertion leaves the round early.
struct ChildGuard {
    pid_t pid;
    ~ChildGuard() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

bool ReadAck(int fd, uint64_t& value) {
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&value);
    while (got < sizeof value) {
        ssize_t n = ::read(fd, bytes + got, sizeof value - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

TEST(PrefsKillTest, KilledSavesLeaveTheLastAcknowledgedStateOrTheNext) {
    test::CapturedLog log;
    test::PrefsDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayMicros(0, std::max(1000, 3 * SaveMicros()));

    uint64_t acknowledged = 0;
    int sawNext = 0, interruptedSaves = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            SaveForever(dir.Path(), fds[1]);
        }
        ::close(fds[1]);
        ChildGuard guard{pid};
        uint64_t startedFrom = 0;
        ASSERT_TRUE(ReadAck(fds[0], startedFrom)) << "child died before starting, round " << round;
        ASSERT_EQ(startedFrom, acknowledged) << "round " << round;
        ::usleep(static_cast<useconds_t>(delayMicros(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        guard.pid = -1;
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;
        for (uint64_t ack; ReadAck(fds[0], ack);) {
            ASSERT_EQ(ack, acknowledged + 1) << "round " << round;
            acknowledged = ack;
        }
        ::close(fds[0]);

        PrefsStore store(dir.Path());
        LoadResult r = store.Load();
        ASSERT_TRUE(r.movedAside.empty()) << "a kill damaged a file, round " << round;
        if (!r.removedTemps.empty()) ++interruptedSaves;
        const int32_t g = store.GetInt(IntKey(0), -1);
        if (acknowledged == 0 && r.source == LoadSource::Fresh) continue;
        ASSERT_TRUE(g == static_cast<int32_t>(acknowledged) ||
                    g == static_cast<int32_t>(acknowledged + 1))
            << "round " << round << ": loaded " << g << ", acknowledged " << acknowledged;
        for (int k = 1; k < kIntKeys; ++k) ASSERT_EQ(store.GetInt(IntKey(k), -1), g) << k;
        ASSERT_EQ(store.GetFloat("GenF", -1.f), static_cast<float>(g));
        ASSERT_EQ(store.GetString("GenS"), std::to_string(g) + kPadding);
        if (g != static_cast<int32_t>(acknowledged)) ++sawNext;
        // What this start has seen is what the next child builds on.
        acknowledged = static_cast<uint64_t>(g);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%d kills (0-%d us after start) in %.1f s: %llu saves, %d interrupted mid-save, "
        "%d saved but unacknowledged\n",
        kKills, delayMicros.max(), seconds, static_cast<unsigned long long>(acknowledged),
        interruptedSaves, sawNext);
    EXPECT_GT(acknowledged, 0u);
}

}  // namespace
}  // namespace sh
