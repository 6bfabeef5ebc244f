// The real executable started against a loopback sheet service that answers with a reply
// nested 200 000 deep, or lists pictures made to break the decoder: each is refused with a
// report, and the game plays on (to the play scene, or to the gallery with its placeholders)
// and exits cleanly, within a bounded memory.
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define SH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SH_ADDRESS_SANITIZER 1
#endif
#endif

namespace sh::test {
namespace {

struct Played {
    pid_t pid = 0;
    std::string log;
};

// Starts a headless run of `scenario`, which gives the fetch and the downloads real time.
Played Start(const TempDir& dir, const std::string& name, const std::string& sheetUrl,
             const std::string& scenario) {
    Played p;
    p.log = dir.File(name + ".log");
    const std::string settings =
        dir.Write(name + ".settings.json", "{\"sheetWebServiceUrl\": \"" + sheetUrl + "\"}");
    std::vector<std::string> args = {
        SH_SNEAKHOUSE_EXE, "--headless",   "--scenario",  dir.Write(name + ".scn", scenario),
        "--data-dir",      dir.File(name), "--fresh-data"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"SH_SETTINGS=" + settings};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SH_SETTINGS=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, p.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) p.pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return p;
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HostileServerTest, TheGamePlaysOnThroughAHostileSheetAndHostilePictures) {
    TestHttpServer server;
    ASSERT_TRUE(server.running());
    TempDir dir;
    const std::string toTheMenu =
        "wait 3.1\nwait-real 1\nexpect scene Main\n"
        "tap Canvas/FirstScreen/Consent/Window/AgreeButton\n"
        "tap Canvas/FirstScreen/PlayButton\n";
    // The loader lists the pictures eight seconds in; each tile keeps its placeholder.
    std::string gallery = toTheMenu + "wait 5\nwait-real 2\ntap Canvas/TopBar/MoreGamesButton\n" +
                          "wait-until active Canvas/PopupMoreGame/Window/Gallery/Tile5 10s\n";
    for (int i = 0; i < 6; ++i)
        gallery += "expect active Canvas/PopupMoreGame/Window/Gallery/Tile" + std::to_string(i) +
                   "/Picture/Waiting\n";
    // Side by side: each waits on the wall clock.
    Played runs[] = {Start(dir, "deep", server.Url("/sheet/deep"),
                           toTheMenu + "tap Canvas/PlayButton\nwait 2\nexpect scene Gameplay\n"),
                     Start(dir, "pictures", server.Url("/sheet/hostile-pictures"), gallery)};
    for (Played& run : runs) {
        SCOPED_TRACE(run.log);
        ASSERT_GT(run.pid, 0);
        int status = 0;
        rusage usage{};
        ASSERT_EQ(::wait4(run.pid, &status, 0, &usage), run.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << "\n"
            << ReadAll(run.log).substr(0, 4000);
#ifndef SH_ADDRESS_SANITIZER
        // A gibibyte of unpacked picture would show here.
        EXPECT_LT(usage.ru_maxrss, 600L * 1024) << "peak kilobytes";
#endif
    }
    const std::string deep = ReadAll(runs[0].log);
    EXPECT_NE(deep.find("the sheet reply (400000 bytes) is unreadable"), std::string::npos)
        << deep.substr(0, 4000);
    const std::string pictures = ReadAll(runs[1].log);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(pictures.find("MoreGame: image " + std::to_string(i) + " from"),
                  std::string::npos)
            << i << "\n"
            << pictures.substr(0, 4000);
    EXPECT_NE(pictures.find("not a PNG or JPEG"), std::string::npos);
    EXPECT_NE(pictures.find("does not unpack"), std::string::npos);
    EXPECT_NE(pictures.find("CgBI"), std::string::npos);
}

}  // namespace
}  // namespace sh::test
