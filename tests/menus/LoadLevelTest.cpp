/*
 * Runs a splash scene whose LoadLevel component must open the next scene in the build list once
 * its delay is over, and checks the active scene just before and just after that moment, starting
 * from a time scale of 0.
 */
#include "menus/LoadLevel.h"

#include "MenusFixture.h"

using menus_test::MarkerScene;
using menus_test::MenusFixture;

namespace {
class LoadLevelTest : public MenusFixture {};
}  // namespace

TEST_F(LoadLevelTest, SplashOpensTheMenuAfterItsDelay) {
    struct Case {
        const char* component;  // the splash's LoadLevel as written in the scene
        double delay;
    };
    const Case cases[] = {
        {R"({"type": "LoadLevel"})", 3.0},  // the default
        {R"({"type": "LoadLevel", "Delay": 1.5})", 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string splash = std::string(R"({"name": "Splash", "objects": [
            {"name": "LevelLoader", "components": [)") +
                                   c.component + "]}]}";
        // The order gives the build indexes checked below: Splash is 0 and Main is 1.
        StartEngine({{"Splash", splash},
                     {"Main", MarkerScene("Main")},
                     {"Gameplay", MarkerScene("Gameplay")}});
        engine->scenes().LoadNow(0);
        // A game left paused must not hold the splash forever.
        sh::Time::SetTimeScale(*engine, 0);

        // The two runs bracket the delay by 0.05 seconds: for 1.5 they end at 1.45 and 1.55.
        engine->RunFor(c.delay - 0.05);
        EXPECT_EQ(engine->scenes().activeSceneBuildIndex(), 0);
        EXPECT_EQ(sh::Time::timeScale(*engine), 1.f);
        engine->RunFor(0.1);
        EXPECT_EQ(engine->scenes().activeSceneBuildIndex(), 1);
        EXPECT_TRUE(engine->FindObject("MainMarker"));
        EXPECT_FALSE(engine->FindObject("LevelLoader")) << "the splash must be replaced";
    }
}
