// The menu scene's tweens as a player meets them: each popup fades and pops in, fully shown once
// its tween is over (over a paused game too) and taking taps as before; the title drops in and
// the play button pulses without getting in the way of a press.
#include "MenusFixture.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace menus_test {
namespace {

class MenuTweensTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        StartEngineAt(RealAssetsDir().string(), false);
        const auto gameplay = scratch / "Gameplay.json";
        WriteFile(gameplay, MarkerScene("Gameplay"));
        engine->scenes().SetBuildList(
            {{"Splash", "Splash.json"}, {"Main", "Main.json"}, {"Gameplay", gameplay.string()}});
        LoadMenu();
    }
    void LoadMenu() {
        for (const auto& p : engine->scenes().LoadNow("Main")) ADD_FAILURE() << p.Format();
        engine->RunFrames(1);
        engine->FindObject("Canvas/FirstScreen")->SetActive(false);
    }
    sh::GameObject* Find(const std::string& path) {
        sh::GameObject* o = engine->FindObject(path);
        EXPECT_TRUE(o) << path;
        return o;
    }
    // What the finger reaches at the middle of `path`, and a tap there.
    void ExpectTappable(const std::string& path) {
        sh::GameObject* o = Find(path);
        const sh::Vec2 centre = o->GetComponent<sh::RectTransform>()->Center();
        EXPECT_EQ(sh::RaycastUi(*engine, centre), o) << path << " is covered";
        EXPECT_TRUE(sh::EventSystem::Install(*engine).ClickObject(o)) << path;
    }
};

struct PopupCase {
    const char* popup;
    const char* window;
    const char* closer;
};

TEST_F(MenuTweensTest, APopupFadesAndPopsInThenTakesTapsEvenOverAPausedGame) {
    const PopupCase cases[] = {
        {"Canvas/PopupMoreGame", "Window", "Window/CloseButton"},
        {"Canvas/PopupResetGame", "Window", "Window/CancelButton"},
        {"Canvas/PopupFacebook", "Window", "Window/CloseButton"},
        {"Canvas/QuitDialog", "Window", "Window/NoButton"},
        {"RateUsPrompt/PopUp", "Panel", "Panel/NoButton"},
        {"UpDateGame/UpgradePopUp", "Window", "Window/CancelButton"},
    };
    for (const float timeScale : {1.f, 0.f}) {
        // The update prompt's cancel button removes the prompt for the rest of the run.
        LoadMenu();
        sh::Time::SetTimeScale(*engine, timeScale);
        for (const PopupCase& c : cases) {
            SCOPED_TRACE(std::string(c.popup) + " at time scale " + std::to_string(timeScale));
            sh::GameObject* popup = Find(c.popup);
            sh::GameObject* window = Find(std::string(c.popup) + "/" + c.window);
            ASSERT_TRUE(popup && window);
            popup->SetActive(true);
            engine->RunFrames(1);
            auto* group = popup->GetComponent<sh::CanvasGroup>();
            ASSERT_TRUE(group);
            EXPECT_LT(group->alpha, 0.5f);
            EXPECT_LT(window->transform()->localScale.x, 1.f);
            engine->RunFor(0.35);
            EXPECT_FLOAT_EQ(group->alpha, 1);
            EXPECT_EQ(window->transform()->localScale, sh::Vec3(1, 1, 1));
            EXPECT_FALSE(sh::TweenEngine::Of(*engine).IsTweening(group));
            ExpectTappable(std::string(c.popup) + "/" + c.closer);
            engine->RunFrames(1);
            // The update prompt's cancel removes its whole object.
            sh::GameObject* after = engine->FindObject(c.popup);
            EXPECT_TRUE(!after || !after->activeSelf()) << "its close button did not close it";
        }
    }
}

TEST_F(MenuTweensTest, AWindowHiddenHalfWayOpensAfreshAtItsOwnSize) {
    sh::GameObject* popup = Find("Canvas/QuitDialog");
    sh::GameObject* window = Find("Canvas/QuitDialog/Window");
    popup->SetActive(true);
    engine->RunFor(0.1);
    popup->SetActive(false);
    EXPECT_EQ(window->transform()->localScale, sh::Vec3(1, 1, 1));
    popup->SetActive(true);
    engine->RunFrames(1);
    EXPECT_LT(window->transform()->localScale.x, 0.9f);
    engine->RunFor(0.35);
    EXPECT_EQ(window->transform()->localScale, sh::Vec3(1, 1, 1));
}

TEST_F(MenuTweensTest, TheTitleDropsInAndThePlayButtonPulsesWithoutBlockingAPress) {
    auto y = [&] {
        return Find("Canvas/Title")->GetComponent<sh::RectTransform>()->anchoredPosition.y;
    };
    EXPECT_GT(y(), 400);  // above the screen, waiting its turn
    engine->RunFor(0.3);
    EXPECT_GT(y(), 400);
    engine->RunFor(0.5);
    EXPECT_FLOAT_EQ(y(), 245);

    sh::Transform* play = Find("Canvas/PlayButton")->transform();
    float low = 10, high = 0;
    for (int i = 0; i < 120; ++i) {
        engine->RunFrames(1);
        low = std::min(low, play->localScale.x);
        high = std::max(high, play->localScale.x);
    }
    EXPECT_LT(low, 1.01f);
    EXPECT_GT(high, 1.05f);
    EXPECT_LE(high, 1.06f + 1e-4f);
    ExpectTappable("Canvas/PlayButton");
    EXPECT_TRUE(Find("Canvas/LoadingScreen")->activeSelf());
}

}  // namespace
}  // namespace menus_test
