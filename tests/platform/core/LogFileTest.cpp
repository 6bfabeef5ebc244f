// The log file: stamped lines, a size cap with rotation, and no writing through what is not a
// plain file of its own.
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sh::test {
namespace {

// A file that cannot be opened reads as an empty string, so a missing log fails the content checks
// below rather than stopping the test.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LogFileTest, EachLineCarriesItsUtcTime) {
    TempDir dir;
    Logger logger;
    logger.SetEcho(false);
    ASSERT_TRUE(logger.SetFile(dir.File("sneakhouse.log")));
    logger.Write(LogLevel::Warning, LogChannel::Engine, "first");
    logger.Write(LogLevel::Info, LogChannel::Game, "second");
    // regex_match has to cover the whole file, so a third line or a missing final newline would
    // fail as well. The raw string spans real line breaks, which stand for the newlines in the
    // log.
    const std::regex stamped(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[engine warning\] first
\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[info\] second
)");
    EXPECT_TRUE(std::regex_match(Read(dir.File("sneakhouse.log")), stamped))
        << Read(dir.File("sneakhouse.log"));
}

TEST(LogFileTest, RotatesPastTheCapAndKeepsOnlyTheLastFew) {
    TempDir dir;
    const std::string path = dir.File("sneakhouse.log");
    Logger logger;
    logger.SetEcho(false);
    // Each stamp alone takes 24 characters, so 40 lines are at least 960 bytes. Three files of 200
    // bytes hold 600 at most, which forces the oldest lines out.
    ASSERT_TRUE(logger.SetFile(path, {.maxBytes = 200, .keep = 2}));
    for (int i = 0; i < 40; ++i)
        logger.Write(LogLevel::Info, LogChannel::Engine, "line " + std::to_string(i));
    struct stat st {};
    for (const std::string& f : {path, path + ".1", path + ".2"}) {
        ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
        EXPECT_LE(st.st_size, 200) << f;
    }
    EXPECT_NE(::stat((path + ".3").c_str(), &st), 0) << "only two rotated copies are kept";
    EXPECT_NE(Read(path).find("line 39\n"), std::string::npos) << "the newest line is live";
    EXPECT_NE(Read(path + ".1").find("line"), std::string::npos);
}

TEST(LogFileTest, AppendsToWhatAnEarlierRunLeftAndRotatesAtTheCapAcrossRuns) {
    TempDir dir;
    const std::string path = dir.File("sneakhouse.log");
    // These 191 bytes are still under the cap of 200. The next line's 24-character stamp would
    // already pass it, so the write must first move the old text whole to ".1".
    dir.Write("sneakhouse.log", std::string(190, 'x') + "\n");
    Logger logger;
    logger.SetEcho(false);
    ASSERT_TRUE(logger.SetFile(path, {.maxBytes = 200, .keep = 1}));
    logger.Write(LogLevel::Info, LogChannel::Engine, "after the cap");
    EXPECT_EQ(Read(path + ".1"), std::string(190, 'x') + "\n");
    EXPECT_NE(Read(path).find("after the cap"), std::string::npos);
}

TEST(LogFileTest, RefusesALinkOrAFifoInTheLogsPlaceAndSaysSo) {
    TempDir dir;
    const std::string target = dir.Write("victim.txt", "keep me\n");
    const std::string link = dir.File("linked.log");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string fifo = dir.File("fifo.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A write-only open of a FIFO without a reader blocks, so a logger that merely tried to open
    // it could hang here instead of returning false.
    for (const std::string& path : {link, fifo}) {
        Logger logger;
        logger.SetEcho(false);
        // Capture starts before SetFile because the refusal itself must be the first captured
        // message. Echo is off, yet the path must still reach stderr.
        logger.StartCapture();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(logger.SetFile(path)) << path;
        logger.Write(LogLevel::Info, LogChannel::Engine, "secret");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(path), std::string::npos) << err;
        ASSERT_FALSE(logger.Captured().empty());
        EXPECT_NE(logger.Captured().front().text.find(path), std::string::npos);
    }
    // Reading the link's target shows that neither the refusal nor "secret" was written through
    // the link.
    EXPECT_EQ(Read(target), "keep me\n");
}

TEST(UserDirsTest, FollowsTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // The values are copied because setenv may invalidate what getenv returned. Afterwards the old
    // pointers are only tested for null, which tells an unset variable from an empty one when
    // restoring.
    const char* oldXdg = std::getenv("XDG_STATE_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    // A relative XDG path is ignored in favour of HOME, and a trailing slash on HOME must not be
    // doubled.
    for (const Case& c : {Case{"/xdg/state", "/home/p", "/xdg/state/sneakhouse/"},
                          Case{"relative", "/home/p/", "/home/p/.local/state/sneakhouse/"},
                          Case{nullptr, "/home/p", "/home/p/.local/state/sneakhouse/"}}) {
        c.xdg ? ::setenv("XDG_STATE_HOME", c.xdg, 1) : ::unsetenv("XDG_STATE_HOME");
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(UserDir("XDG_STATE_HOME", ".local/state"), c.expected);
        EXPECT_EQ(Logger::DefaultFile(), std::string(c.expected) + "sneakhouse.log");
    }
    oldXdg ? ::setenv("XDG_STATE_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace sh::test
