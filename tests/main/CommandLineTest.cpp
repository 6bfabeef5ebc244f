// The command line: values the game cannot use stop it with exit code 2 and the option named.
#include "main/CommandLine.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace sh::test {
namespace {

// One refused command line. Where several options are given, the named one is the option the
// message has to blame, even if the trouble only arises from the combination.
struct BadCase {
    std::vector<std::string> args;
    const char* named;  // the option the message must name
};

// The parameterised fixture adds no state; each case becomes a test of its own, so one failing
// value does not hide the rest.
class CommandLineRefuses : public ::testing::TestWithParam<BadCase> {};

// Checks the three things a caller relies on: the game does not run, the exit code is 2, and the
// error text contains the option's name. The rest of the wording is left free.
TEST_P(CommandLineRefuses, WithExitTwoNamingTheOption) {
    CommandLine line;
    const auto outcome = ParseCommandLine(GetParam().args, line);
    EXPECT_FALSE(outcome.run);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find(GetParam().named), std::string::npos) << outcome.err;
}

// Many values sit right at a limit. 18446744073709551616 is 2^64, one more than a 64-bit seed can
// hold, and 16385 is one past the widest window. 4294967297 is 2^32 + 1, which would wrap to 1 in
// 32 bits. 100000 seconds at 0.00001 a frame would be ten thousand million frames, so the two
// options have to be checked together. The bot is refused without a data folder, with an unknown
// name, or alongside a scenario.
INSTANTIATE_TEST_SUITE_P(
    BadValues, CommandLineRefuses,
    ::testing::Values(
        BadCase{{"--seed", "-1"}, "--seed"}, BadCase{{"--seed", "nan"}, "--seed"},
        BadCase{{"--seed", "1.5"}, "--seed"}, BadCase{{"--seed", "18446744073709551616"}, "--seed"},
        BadCase{{"--seed", "010x"}, "--seed"}, BadCase{{"--frames", "1e30"}, "--frames"},
        BadCase{{"--frames", "-5"}, "--frames"}, BadCase{{"--frames", "nan"}, "--frames"},
        BadCase{{"--frames", "1000000000000"}, "--frames"},
        BadCase{{"--frames", "1e18", "--seconds", "0.0001"}, "--frames"},
        BadCase{{"--seconds", "nan"}, "--seconds"}, BadCase{{"--seconds", "inf"}, "--seconds"},
        BadCase{{"--seconds", "-1"}, "--seconds"},
        // a long time at a tiny frame time is a huge number of frames
        BadCase{{"--seconds", "100000", "--frame-time", "0.00001"}, "--seconds"},
        BadCase{{"--frame-time", "0"}, "--frame-time"},
        BadCase{{"--frame-time", "abc"}, "--frame-time"}, BadCase{{"--host", "android"}, "--host"},
        BadCase{{"--seed"}, "--seed"}, BadCase{{"--no-such-option"}, "--no-such-option"},
        // a width past int wraps round to a small one when read loosely
        BadCase{{"--window", "4294967297x720"}, "--window"},
        BadCase{{"--window", "1280x4294967297"}, "--window"},
        BadCase{{"--window", "16385x720"}, "--window"}, BadCase{{"--window", "0x720"}, "--window"},
        BadCase{{"--window", "-1280x720"}, "--window"},
        BadCase{{"--window", "+1280x720"}, "--window"},
        BadCase{{"--window", " 1280x720"}, "--window"},
        BadCase{{"--window", "1280x 720"}, "--window"},
        BadCase{{"--window", "1280x720x"}, "--window"}, BadCase{{"--window", "1280"}, "--window"},
        BadCase{{"--window", "1280x"}, "--window"}, BadCase{{"--window", "x720"}, "--window"},
        // A bot's finished game wipes the store: never the player's own.
        BadCase{{"--bot", "story"}, "--bot"},
        BadCase{{"--bot", "chess", "--data-dir", "/d"}, "--bot"},
        BadCase{{"--bot", "story", "--data-dir", "/d", "--scenario", "s.scn"}, "--bot"}));

// Fresh data is switched on by the bot option itself; --fresh-data is not among the arguments.
TEST(CommandLineTest, ABotPlaysFromAFreshStoreInTheFolderNamed) {
    CommandLine line;
    const auto outcome = ParseCommandLine({"--bot", "careless", "--data-dir", "/d"}, line);
    ASSERT_TRUE(outcome.run) << outcome.err;
    EXPECT_EQ(line.bot, "careless");
    EXPECT_TRUE(line.game.freshData);
}

// Passes many options at once, so a value option that took too few or too many arguments would
// upset the ones after it.
TEST(CommandLineTest, ReadsEveryKindOfValue) {
    CommandLine line;
    const auto outcome = ParseCommandLine(
        {"--headless", "--frames", "120", "--frame-time", "0.02", "--seed", "18446744073709551615",
         "--host", "none", "--platform-name", "OPPO", "--assets-dir", "/a", "--data-dir", "/d",
         "--fresh-data", "--quiet", "--scenario", "s.scn"},
        line);
    ASSERT_TRUE(outcome.run) << outcome.err;
    EXPECT_EQ(line.frames, 120);
    // Frames and seconds are separate optional values: giving one leaves the other empty instead
    // of filling in a computed length.
    EXPECT_FALSE(line.seconds);
    EXPECT_DOUBLE_EQ(line.game.frameTime, 0.02);
    // The largest seed must arrive exactly. Reading it through a signed or floating type would
    // refuse or change it.
    EXPECT_EQ(line.game.seed, UINT64_MAX);
    EXPECT_EQ(line.game.host.kind, HostKind::None);
    EXPECT_EQ(line.game.host.desktop.platformName, "OPPO");
    EXPECT_EQ(line.game.assetsDir, "/a");
    EXPECT_EQ(line.game.dataDir, "/d");
    EXPECT_TRUE(line.game.freshData);
    // The option is the reverse of the field: --quiet turns the echo off, and it is on by default.
    EXPECT_FALSE(line.game.echoLog);
    EXPECT_EQ(line.scenario, "s.scn");
}

// The lower limit is 1 and the upper 16384 on each side, both included. A capital X separates the
// numbers as well as a small one.
TEST(CommandLineTest, ReadsAWindowSizeUpToTheLargestTheWindowTakes) {
    const struct {
        const char* text;
        int width, height;
    } cases[] = {{"1280x720", 1280, 720}, {"1X1", 1, 1}, {"16384x16384", 16384, 16384}};
    for (const auto& c : cases) {
        CommandLine line;
        const auto outcome = ParseCommandLine({"--window", c.text}, line);
        ASSERT_TRUE(outcome.run) << c.text << ": " << outcome.err;
        EXPECT_EQ(line.window.window.width, c.width) << c.text;
        EXPECT_EQ(line.window.window.height, c.height) << c.text;
    }
}

// An empty command line is valid. Seed and frame time are compared with a default-built
// GameOptions, so changing a default there needs no change here.
TEST(CommandLineTest, LeavesDefaultsForWhatIsNotGiven) {
    CommandLine line;
    ASSERT_TRUE(ParseCommandLine({}, line).run);
    const GameOptions defaults;
    EXPECT_FALSE(line.frames);
    EXPECT_FALSE(line.seconds);
    EXPECT_EQ(line.game.seed, defaults.seed);
    EXPECT_EQ(line.game.frameTime, defaults.frameTime);
    EXPECT_FALSE(line.game.host.desktop.platformName) << "no store name unless one is given";
    EXPECT_TRUE(line.game.echoLog);
}

// Both flags stop the run without being errors, so the exit code is 0 and the text goes to out,
// not err.
TEST(CommandLineTest, HelpAndVersionPrintAndStopWithSuccess) {
    for (const char* flag : {"--help", "-h"}) {
        CommandLine line;
        // The third argument is text supplied by the caller, and the help must include it along
        // with its own sections.
        const auto help = ParseCommandLine({flag}, line, "SCENARIO COMMANDS\n");
        EXPECT_FALSE(help.run);
        EXPECT_EQ(help.exitCode, 0);
        for (const char* part :
             {"--seed", "--assets-dir", "Saved progress:", "sneakhouse.log", "SCENARIO COMMANDS"})
            EXPECT_NE(help.out.find(part), std::string::npos) << flag << " lacks " << part;
    }
    CommandLine line;
    const auto version = ParseCommandLine({"--version"}, line);
    EXPECT_FALSE(version.run);
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(version.out.rfind("sneakhouse ", 0), 0u) << version.out;
}

// The version the update prompt compares the sheet's with is the one --version prints: a
// release whose two disagree asks every player to update, or nobody.
TEST(CommandLineTest, VersionIsTheOneInTheBuildSettings) {
    // Reads the settings from the assets folder, so the test needs that folder to be in place; the
    // assertion prints the path when the file cannot be opened.
    std::ifstream file(AssetsDir() + "/settings.json");
    ASSERT_TRUE(file) << AssetsDir();
    const nlohmann::json settings = nlohmann::json::parse(file);
    CommandLine line;
    const auto version = ParseCommandLine({"--version"}, line);
    // The whole output is compared, including the line break, so nothing may be added after the
    // version. A settings file without the version key makes at() throw, which fails the test.
    EXPECT_EQ(version.out, "sneakhouse " + settings.at("version").get<std::string>() + "\n");
}

}  // namespace
}  // namespace sh::test
