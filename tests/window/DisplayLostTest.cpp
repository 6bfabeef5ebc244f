// The X server dies under a playing game: the game ends through its quit path, says why, and
// the progress made before is on disk. The test starts and kills its own Xvfb, so no other test
// loses its display.
#include "platform/render/DisplayLoss.h"
#include "platform/store/PrefsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs a display server and the game as child processes and judges the game from outside, by its
// exit status, its error output and the store it leaves on disk. Spawn starts both, and WaitFor
// turns a child's end into one number. The server must have reported its display before the game
// starts, and it is killed only once the saved task has been seen in prefs.json, so the last check
// concerns progress made before the loss.
extern char** environ;

namespace sh::test {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* actions) {
    // These pointers borrow the strings' own buffers, so args must not change until the spawn call
    // returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The list is completed before envp takes pointers into it, since growing the vector could
    // move the strings. The inherited DISPLAY is dropped, so a child sees only one passed in env.
    std::vector<std::string> envText(env);
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// Waits up to `seconds`; the exit status, 1000 + the signal, or -1 while it still runs.
int WaitFor(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // A match also reaps the child, so its status can be collected only once. A child ended by
        // SIGKILL (9) gives 1009, apart from any exit code.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// A private X server; its display number comes back through -displayfd.
struct Xvfb {
    pid_t pid = -1;
    std::string display;
    Xvfb() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid = Spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x720x24"},
                    {}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        char buffer[32] = {};
        // Blocks until the server writes its number. The parent's write end is closed by now, so a
        // server that dies first ends the read with 0 instead of hanging it, and display stays
        // empty. An answer of "99" and a newline becomes ":99".
        ssize_t n = pid > 0 ? ::read(fds[0], buffer, sizeof buffer - 1) : 0;
        ::close(fds[0]);
        while (n > 0 && (buffer[n - 1] == '\n')) buffer[--n] = 0;
        if (n > 0) display = std::string(":") + buffer;
    }
    void Kill() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            // Makes a second call do nothing, as when the destructor follows an explicit Kill.
            pid = -1;
        }
    }
    ~Xvfb() { Kill(); }
};

TEST(DisplayLostTest, TheGameQuitsThroughTheSaveAndKeepsTheTaskItHadDone) {
    Xvfb server;
    if (server.display.empty()) GTEST_SKIP() << "Xvfb cannot be started here";
    TempDir dir;
    const std::string data = dir.File("data");
    const std::string out = dir.File("out.txt"), err = dir.File("err.txt");
    // The long real-time wait at the end keeps the game running, so it is still up when the server
    // goes.
    const std::string scenario = dir.Write("task.scn",
                                           "load Gameplay\n"
                                           "wait 0.2\n"
                                           "tap HUD/PopupGameStart/Panel/StartButton\n"
                                           "tap HUD/PopupTasks/Panel/CloseButton\n"
                                           "walk-to 0 -10.5\n"
                                           "walk-to 0 -8.6\n"
                                           "expect store Task0 1\n"
                                           "wait-real 600\n");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t game = Spawn({SH_SNEAKHOUSE_EXE, "--windowed", "--quiet", "--data-dir", data,
                              "--fresh-data", "--scenario", scenario},
                             {"DISPLAY=" + server.display}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(game, 0);
    // The task is on disk while the game plays on: it is kept the moment it is done.
    const std::string saved = data + "/prefs.json";
    // WaitFor doubles as the pause between looks: 6000 turns of 0.02 s give the save at least two
    // minutes. A file not yet there reads as empty text, and a game that ends early stops the
    // loop.
    for (int i = 0; i < 6000 && ReadAll(saved).find("\"Task0\"") == std::string::npos; ++i) {
        if (WaitFor(game, 0.02) != -1) break;
    }
    ASSERT_NE(ReadAll(saved).find("\"Task0\""), std::string::npos)
        << "the task was not saved: " << ReadAll(out) << ReadAll(err);

    server.Kill();
    const int status = WaitFor(game, 60);
    // Still running after 60 s: it is killed and reaped so that no child outlives the test, and
    // the status of -1 fails the check below.
    if (status == -1) ::kill(game, SIGKILL), ::waitpid(game, nullptr, 0);
    EXPECT_EQ(status, kDisplayLostStatus) << ReadAll(err);
    EXPECT_NE(ReadAll(err).find("the display was lost"), std::string::npos) << ReadAll(err);
    PrefsStore after(data);
    after.Load();
    EXPECT_EQ(after.GetInt("Task0"), 1) << "the task done before the display went is kept";
}

}  // namespace
}  // namespace sh::test
