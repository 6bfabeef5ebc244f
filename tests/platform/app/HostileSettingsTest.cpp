// Settings files written to break the reader: each leaves the built-in settings and a log line.
#include "platform/app/App.h"
#include "platform/core/Core.h"
#include "support/HostileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace sh::test {
namespace {

// Writes each bad settings text into a fresh folder and loads it through a new App on its own
// engine. LoadSettings must return false, the version must read as it did before, and the captured
// log must hold words that name the cause.
TEST(HostileSettings, SettingsThatCannotBeUsedLeaveTheDefaults) {
    struct Case {
        const char* label;
        std::string text;
        const char* logPart;
    };
    const Case cases[] = {
        {"nested 100 000 deep", R"({"version":)" + NestedArrays(100000) + "}",
         "nested deeper than"},
        {"number beyond double range", R"({"version":1e999})", "number overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string path = dir.Write("settings.json", c.text);
        Engine engine(EngineConfig{.assetsDir = dir.path()});
        engine.logger().SetEcho(false);
        engine.logger().StartCapture();
        App app;
        // Taken before the load instead of written out, so the check holds whatever version is
        // built in.
        const std::string before = app.settings().version;
        EXPECT_FALSE(app.LoadSettings(path));
        EXPECT_EQ(app.settings().version, before);
        std::string log;
        for (const std::string& t : engine.logger().CapturedTexts(true)) log += t + "\n";
        EXPECT_NE(log.find(c.logPart), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace sh::test
