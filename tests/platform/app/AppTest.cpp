// App services: which addresses may be opened and how the opener is started, record mode,
// the build settings file and the local date-time text.
#include "platform/app/App.h"

#include "platform/core/Core.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sh {
namespace {

// Gives a test a quiet engine with its log captured and an empty folder of its own. Tests that
// make a plain App still look for its messages in this engine's log.
class AppWorld : public ::testing::Test {
protected:
    AppWorld() {
        engine.logger().SetEcho(false);
        engine.logger().StartCapture();
        dir = std::filesystem::temp_directory_path() /
              ("sh_app_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        // A parameterised test's name holds a slash, as in "OnlyWebAddressesAreOpened/0", so two
        // levels may be missing; create_directories makes both.
        std::filesystem::create_directories(dir);
    }
    ~AppWorld() override {
        std::error_code ec;
        // The error_code overload does not throw on a file system error, which matters in a
        // destructor: an exception leaving it would end the program.
        std::filesystem::remove_all(dir, ec);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const auto p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir / name);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool Logged(const std::string& part) {
        for (const auto& l : engine.logger().CapturedTexts(true))
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    Engine engine;
    std::filesystem::path dir;
};

// The address is a std::string, not a C string, so that a case can hold a zero byte.
struct AddressCase {
    std::string address;
    const char* refusal;  // null: opened
};
// GoogleTest finds this by argument-dependent lookup and prints the address for a failing case
// instead of the struct's raw bytes.
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << '"' << c.address << '"';
}

class Addresses : public AppWorld, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(Addresses, OnlyWebAddressesAreOpened) {
    const AddressCase& c = GetParam();
    App app;
    app.SetRecordOnly(true);
    std::string why;
    // The static check and OpenURL are asked separately and must agree; a refused address must
    // also be missing from the record.
    EXPECT_EQ(App::IsOpenableAddress(c.address, &why), c.refusal == nullptr) << why;
    EXPECT_EQ(app.OpenURL(c.address), c.refusal == nullptr);
    if (c.refusal) {
        EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        EXPECT_TRUE(app.openedAddresses().empty());
        EXPECT_TRUE(Logged("OpenURL refused '")) << "the refusal is logged";
    } else {
        EXPECT_EQ(app.openedAddresses(), std::vector<std::string>{c.address});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Addresses,
    ::testing::Values(
        AddressCase{"http://example.com", nullptr},
        AddressCase{"https://play.example.com/store/apps/details?id=com.sneakhouse.game", nullptr},
        AddressCase{"HTTPS://Example.COM/Path#Top", nullptr},
        AddressCase{"hTTp://example.com:8080/x?a=1&b=2", nullptr},
        AddressCase{"https://user@host.example/", nullptr},
        AddressCase{"http://[::1]:8080/", nullptr}, AddressCase{"https://例子.测试/页", nullptr},
        AddressCase{"javascript:alert(1)", "only http and https"},
        AddressCase{"JavaScript://example.com/%0Aalert(1)", "only http and https"},
        AddressCase{"file:///etc/passwd", "only http and https"},
        AddressCase{"ftp://example.com/file", "only http and https"},
        AddressCase{"mailto:someone@example.com", "only http and https"},
        AddressCase{"http://", "no host"}, AddressCase{"https:///path", "no host"},
        AddressCase{"http:example.com", "no host"}, AddressCase{"http://user@/", "no host"},
        AddressCase{"http://?q=1", "no host"}, AddressCase{"http://exa mple.com", "space"},
        AddressCase{"https://example.com/\nrm", "control character"},
        AddressCase{"https://example.com/\tx", "control character"},
        AddressCase{std::string("https://example.com/\0x", 22), "control character"},
        AddressCase{"https://example.com\\@evil.example", "backslash"},
        AddressCase{"-flag", "no scheme"}, AddressCase{"--help=https://example.com", "no scheme"},
        AddressCase{"example.com", "no scheme"}, AddressCase{"", "empty"},
        AddressCase{"http://host:abc/", "bad port"}, AddressCase{"http://host:99999/", "bad port"},
        AddressCase{"http://host:/", "bad port"}, AddressCase{"http://ho<st/", "bad host"},
        AddressCase{"https://" + std::string(3000, 'a') + ".com", "longer than"}));

TEST_F(AppWorld, RefusedAddressIsLoggedWithControlCharactersShown) {
    App app;
    app.SetRecordOnly(true);
    EXPECT_FALSE(app.OpenURL("https://example.com/\nInjected line"));
    // The line feed is byte 0x0A and is logged as the four characters \x0A, so the message stays
    // on one line and the rest of the address does not look like a separate entry.
    EXPECT_TRUE(Logged(
        "OpenURL refused 'https://example.com/\\x0AInjected line': it holds a control character"));
}

TEST_F(AppWorld, RecordModeKeepsEveryAddressInOrder) {
    App app;
    app.SetRecordOnly(true);
    EXPECT_TRUE(app.OpenURL("https://play.example.com/store/apps/dev?id=SneakHouseStudio"));
    EXPECT_FALSE(app.OpenURL("file:///tmp/x"));
    EXPECT_TRUE(app.OpenURL("https://sneakhouse.example.com/privacy"));
    EXPECT_EQ(
        app.openedAddresses(),
        (std::vector<std::string>{"https://play.example.com/store/apps/dev?id=SneakHouseStudio",
                                  "https://sneakhouse.example.com/privacy"}));
}

// The opener gets the address as its one argument, untouched: nothing in between splits it at
// ';' or expands '$(...)', as a shell would.
TEST_F(AppWorld, OpenerIsStartedDirectlyWithTheAddressAsItsOneArgument) {
    const std::string out = (dir / "args.txt").string();
    // The script writes its argument count and then its first argument, each on a line, so one
    // untouched argument reads back as "1", the address and nothing more.
    const std::string script =
        Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + out + "'\n");
    ::chmod(script.c_str(), 0755);
    App app;
    app.SetOpener(script);
    // A shell would expand ${IFS} to white space and create the file "pwned". Written this way the
    // address needs no real space, which OpenURL would refuse.
    const std::string address =
        "https://example.com/?q=a;touch${IFS}" + (dir / "pwned").string() + "&id=$(id)";
    ASSERT_TRUE(app.OpenURL(address));
    // The opener runs as a process of its own, so its output file may not be complete until this
    // wait is over.
    app.WaitForOpeners();
    EXPECT_EQ(Read("args.txt"), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    EXPECT_EQ(app.openedAddresses(), std::vector<std::string>{address});
}

TEST_F(AppWorld, MissingOpenerIsReportedNotFatal) {
    App app;
    app.SetOpener("sh-no-such-opener-program");
    // A failure to start the program is known by the time OpenURL returns, and comes back as false
    // with a log line.
    EXPECT_FALSE(app.OpenURL("https://example.com/"));
    EXPECT_TRUE(
        Logged("OpenURL could not start sh-no-such-opener-program for 'https://example.com/'"));
}

TEST_F(AppWorld, QuitGoesThroughTheEngine) {
    App::Of(engine).Quit();
    EXPECT_TRUE(App::Of(engine).quitRequested());
    EXPECT_TRUE(engine.quitRequested());
}

// Of creates the service on first use, in record mode, and hands out the same one from then on.
TEST_F(AppWorld, OfInstallsOneRecordOnlyService) {
    App& app = App::Of(engine);
    EXPECT_EQ(&app, engine.Get<App>());
    EXPECT_EQ(&App::Of(engine), &app);
    EXPECT_TRUE(app.recordOnly());
    EXPECT_TRUE(app.OpenURL("https://example.com/"));
    EXPECT_EQ(app.openedAddresses().size(), 1u);
    // An installed service is the one used.
    Engine other;
    other.logger().SetEcho(false);
    // Installed explicitly before the first Of on this engine, so Of finds it and makes no second
    // one.
    App& mine = App::Install(other, true);
    EXPECT_EQ(&App::Of(other), &mine);
    EXPECT_EQ(&App::Of(engine), &app);
    EXPECT_NE(&mine, &app);
    // Each quits its own engine, whichever is newer.
    app.Quit();
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_FALSE(other.quitRequested());
}

// ---- settings ----------------------------------------------------------------------------------

struct SettingsCase {
    const char* name;
    const char* text;  // null: no file
    BuildSettings want;
    bool clean;
    const char* logs;  // part of a logged line, or null
};
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

// Default settings with one field, picked by member pointer, replaced; a case then names just what
// differs from the defaults.
BuildSettings With(std::string BuildSettings::*field, std::string value) {
    BuildSettings s;
    s.*field = std::move(value);
    return s;
}

class Settings : public AppWorld, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(Settings, LoadKeepsDefaultsForWhatIsMissingOrWrong) {
    const SettingsCase& c = GetParam();
    const std::string path = c.text ? Write("settings.json", c.text) : (dir / "none.json").string();
    App app;
    EXPECT_EQ(app.LoadSettings(path), c.clean);
    const BuildSettings& s = app.settings();
    EXPECT_EQ(s.applicationIdentifier, c.want.applicationIdentifier);
    EXPECT_EQ(s.version, c.want.version);
    EXPECT_EQ(s.storeWebAddress, c.want.storeWebAddress);
    EXPECT_EQ(s.developerPageId, c.want.developerPageId);
    EXPECT_EQ(s.privacyPolicyAddress, c.want.privacyPolicyAddress);
    EXPECT_EQ(app.identifier(), s.applicationIdentifier);
    EXPECT_EQ(app.version(), s.version);
    // Without an expected message the log must be empty, so a warning about a good file fails the
    // case.
    if (c.logs)
        EXPECT_TRUE(Logged(c.logs)) << c.logs;
    else
        EXPECT_TRUE(engine.logger().CapturedTexts(true).empty());
}

// An absent key is fine and keeps its default, but an unknown one makes the load return false. A
// key of the wrong kind costs that key alone: "wrong_kind" still takes "Studio". Broken JSON takes
// nothing, not even the "9.9" before the break. The last argument turns the names into test names,
// so they must keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, Settings,
    ::testing::Values(
        SettingsCase{"all_keys",
                     R"({"applicationIdentifier": "com.example.other", "version": "2.5",
                         "storeWebAddress": "https://store.example.org", "developerPageId": "Dev",
                         "privacyPolicyAddress": "http://example.org/p"})",
                     BuildSettings{"com.example.other", "2.5", "https://store.example.org", "Dev",
                                   "http://example.org/p", "", "", "", ""},
                     true, nullptr},
        SettingsCase{"missing_keys_keep_defaults", R"({"version": "1.3"})",
                     With(&BuildSettings::version, "1.3"), true, nullptr},
        SettingsCase{"broken_json", R"({"version": "9.9", )", BuildSettings{}, false,
                     "is broken JSON"},
        SettingsCase{"not_an_object", R"(["version", "9.9"])", BuildSettings{}, false,
                     "must hold one object"},
        SettingsCase{"wrong_kind", R"({"version": 3, "developerPageId": "Studio"})",
                     With(&BuildSettings::developerPageId, "Studio"), false,
                     "'version' must be non-empty text"},
        SettingsCase{"empty_text", R"({"applicationIdentifier": ""})", BuildSettings{}, false,
                     "'applicationIdentifier' must be non-empty text"},
        SettingsCase{"unknown_key", R"({"versoin": "2.0"})", BuildSettings{}, false,
                     "'versoin' is not a setting"},
        SettingsCase{"store_address_not_web", R"({"storeWebAddress": "market://details?id=x"})",
                     BuildSettings{}, false,
                     "'storeWebAddress' is not an address the game can open"},
        SettingsCase{"missing_file", nullptr, BuildSettings{}, false, "is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppWorld, TheGamesSettingsFileLoadsCleanly) {
#ifdef SH_TEST_FIXTURES_DIR
    const std::string path = std::string(SH_TEST_FIXTURES_DIR) + "/../assets/settings.json";
    App app;
    // Demands a load without complaints, so a misspelt key in the game's file fails here even
    // where a default would hide it.
    ASSERT_TRUE(app.LoadSettings(path));
    EXPECT_EQ(app.identifier(), "com.sneakhouse.game");
    EXPECT_EQ(app.version(), "1.0");
    EXPECT_EQ(app.settings().storeWebAddress, "https://play.example.com");
    EXPECT_EQ(app.settings().developerPageId, "SneakHouseStudio");
    EXPECT_EQ(app.settings().privacyPolicyAddress, "https://sneakhouse.example.com/privacy");
#else
    GTEST_SKIP() << "no fixtures folder in this build";
#endif
}

TEST_F(AppWorld, InstallReadsTheAssetsFoldersSettings) {
    Write("settings.json", R"({"version": "4.2"})");
    Engine withAssets(EngineConfig{.assetsDir = dir.string()});
    withAssets.logger().SetEcho(false);
    App& app = App::Install(withAssets, false);
    EXPECT_EQ(app.version(), "4.2");
    EXPECT_FALSE(app.recordOnly());
    EXPECT_EQ(App::Of(withAssets).version(), "4.2");
}

// ---- local date and time ------------------------------------------------------------------------

struct ClockCase {
    int year, month, day, hour, minute, second;
    const char* want;
};
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.want;
}

class NowText : public ::testing::TestWithParam<ClockCase> {};

TEST_P(NowText, LocalDateAndTimeInTheDefaultForm) {
    const ClockCase& c = GetParam();
    std::tm local{};
    // std::tm counts years from 1900 and months from 0: 2026 becomes 126 and December 11.
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    // Leaves it to mktime to find out whether summer time applies. With 0, a June case would come
    // out an hour off in a zone that observes it.
    local.tm_isdst = -1;
    // mktime reads the fields as local time, so the expected text does not depend on the zone the
    // test runs in.
    const auto at = std::chrono::system_clock::from_time_t(std::mktime(&local));
    App app;
    app.SetClock([at] { return at; });
    EXPECT_EQ(app.NowText(), c.want);
    EXPECT_EQ(app.LocalNow().tm_mday, c.day);
}

// Month, day and hour carry no leading zero, minutes and seconds do. Hour 0 is 12 AM and hour 12
// is 12 PM, where a plain hour % 12 would print 0.
INSTANTIATE_TEST_SUITE_P(
    Times, NowText,
    ::testing::Values(ClockCase{2026, 12, 23, 15, 4, 5, "12/23/2026 3:04:05 PM"},
                      ClockCase{2027, 1, 5, 9, 8, 7, "1/5/2027 9:08:07 AM"},
                      ClockCase{2026, 6, 30, 0, 0, 0, "6/30/2026 12:00:00 AM"},
                      ClockCase{2026, 6, 30, 12, 0, 0, "6/30/2026 12:00:00 PM"},
                      ClockCase{2028, 2, 29, 23, 59, 59, "2/29/2028 11:59:59 PM"}));

TEST_F(AppWorld, BadScreenAndQualityRequestsAreRefused) {
    App app;
    app.SetResolution(1920, 1080, true);
    // A zero width drops the whole request: the full-screen flag keeps its earlier true as well.
    app.SetResolution(0, 1080, false);
    EXPECT_EQ(app.currentResolution.width, 1920);
    EXPECT_TRUE(app.fullScreen);
    EXPECT_FLOAT_EQ(app.cameraAspect(), 1920.f / 1080.f);
    EXPECT_TRUE(Logged("SetResolution 0x1080 ignored"));
    // Unlike a bad resolution, a bad level is not ignored but moved to the nearer end of 0..2: 7
    // becomes 2 and -1 becomes 0.
    app.SetQualityLevel(7);
    EXPECT_EQ(app.qualityLevel, 2);
    app.SetQualityLevel(-1);
    EXPECT_EQ(app.qualityLevel, 0);
    EXPECT_TRUE(Logged("quality level 7 is out of range 0..2"));
}

}  // namespace
}  // namespace sh
