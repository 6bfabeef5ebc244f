// The privacy consent across starts of the game: asked on the first start only, its answer kept
// and handed to the advert host at every start, the splash advert held back until there is one,
// and the settings entry asking again.
#include "main/Game.h"
#include "main/scenario/Scenario.h"
#include "menus/LoadingGame_Manager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sh::test {
namespace {

// One start of the game on `dir`'s data folder, playing `script`; the errors, if any.
std::string Start(const TempDir& dir, const std::string& script) {
    // A new process would start with the first screen not yet shown.
    LoadingGame_Manager::ResetRun();
    GameOptions o;
    o.assetsDir = AssetsDir();
    o.dataDir = dir.File("data");
    o.echoLog = false;
    Game game(o);
    std::ostringstream out;
    Scenario scenario(game, out);
    const ScenarioResult r = scenario.RunText(script);
    std::string errors;
    for (const std::string& e : r.errors) errors += e + "\n";
    return errors;
}

TEST(PrivacyConsentTest, DeclinedOnceStaysDeclinedAndIsNotAskedAgain) {
    TempDir dir;
    EXPECT_EQ(Start(dir,
                    "expect host-call ADShowKaiPing 0\n"
                    "wait 3.1\n"
                    "expect active Canvas/FirstScreen/Consent\n"
                    "tap Canvas/FirstScreen/Consent/Window/DisagreeButton\n"
                    "expect inactive Canvas/FirstScreen/Consent\n"
                    "expect store PrivacyConsent 0\n"
                    "expect host-call SetNonPersonalizedAds:true 1\n"
                    // the splash advert waited for the answer
                    "expect host-call ADShowKaiPing 1\n"),
              "");
    EXPECT_EQ(Start(dir,
                    "wait-frames 2\n"
                    "expect host-call SetNonPersonalizedAds:true 1\n"
                    "expect host-call ADShowKaiPing 1\n"
                    "wait 3.1\n"
                    "expect active Canvas/FirstScreen\n"
                    "expect inactive Canvas/FirstScreen/Consent\n"
                    // the settings entry asks again, and a change of mind is kept
                    "tap Canvas/FirstScreen/PlayButton\n"
                    "tap Canvas/TopBar/PrivacyButton\n"
                    "expect active Canvas/PopupPrivacyPolicy\n"
                    "mark\n"
                    "tap Canvas/PopupPrivacyPolicy/Window/AgreeButton\n"
                    "expect inactive Canvas/PopupPrivacyPolicy\n"
                    "expect store PrivacyConsent 1\n"
                    "expect host-call SetNonPersonalizedAds:false 1\n"
                    "expect host-call ADShowKaiPing 0\n"),
              "");
    EXPECT_EQ(Start(dir,
                    "wait-frames 2\n"
                    "expect host-call SetNonPersonalizedAds:false 1\n"
                    "wait 3.1\n"
                    "expect inactive Canvas/FirstScreen/Consent\n"),
              "");
}

}  // namespace
}  // namespace sh::test
