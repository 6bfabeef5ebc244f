// The real splash and menu scenes: they load cleanly and their buttons reach the components.
#include "MenusFixture.h"
#include "menus/Loading.h"

using menus_test::MenusFixture;
using menus_test::RealAssetsDir;
using menus_test::WriteFile;

namespace {

class MenuScenesTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        // Passing false skips loading a build list from the assets folder; the list is set by hand
        // below.
        StartEngineAt(RealAssetsDir().string(), false);
        // The real splash and menu, and a stand-in play scene: the real one is not what these
        // tests are about. A build-list file given as an absolute path is read from there.
        const auto gameplay = scratch / "Gameplay.json";
        WriteFile(gameplay, R"({"name": "Gameplay", "objects": [{"name": "GameplayMarker"}]})");
        // The order fixes the indices the tests load by: 0 is Splash, 1 is Main and 2 is Gameplay.
        engine->scenes().SetBuildList(
            {{"Splash", "Splash.json"}, {"Main", "Main.json"}, {"Gameplay", gameplay.string()}});
    }

    // Presses the button directly and not through a tap at a screen position, so this does not
    // show whether something covers it; a missing, hidden or disabled button does fail. The
    // asserts return from this helper only, so the calling test carries on after a failure.
    void Press(const std::string& path) {
        sh::GameObject* o = engine->FindObject(path);
        ASSERT_TRUE(o) << path;
        auto* button = o->GetComponent<sh::Button>();
        ASSERT_TRUE(button) << path;
        ASSERT_TRUE(button->isActiveAndEnabled()) << path << " is hidden";
        button->Press();
    }

    // Takes hidden parents into account, and gives false for an object that does not exist, so a
    // false result alone does not tell hidden from removed.
    bool Active(const std::string& path) const {
        sh::GameObject* o = engine->FindObject(path);
        return o && o->activeInHierarchy();
    }
};

}  // namespace

TEST_F(MenuScenesTest, ScenesLoadWithoutProblems) {
    for (const char* name : {"Splash", "Main"}) {
        SCOPED_TRACE(name);
        const auto problems = engine->scenes().LoadNow(name);
        // Each problem becomes its own failure without stopping the test, so one run lists them
        // for both scenes.
        for (const auto& p : problems) ADD_FAILURE() << p.Format();
    }
}

TEST_F(MenuScenesTest, SplashToMenuToPlay) {
    engine->scenes().LoadNow(0);
    engine->RunFor(3.1);
    ASSERT_EQ(engine->scenes().activeSceneName(), "Main");

    EXPECT_TRUE(Active("Canvas/FirstScreen"));
    Press("Canvas/FirstScreen/PlayButton");
    EXPECT_FALSE(Active("Canvas/FirstScreen"));

    EXPECT_FALSE(Active("Canvas/LoadingScreen"));
    Press("Canvas/PlayButton");
    ASSERT_TRUE(Active("Canvas/LoadingScreen"));
    // No frame has run since the press, so the zero here and on the bar must come from the press
    // itself, not from a later update.
    EXPECT_EQ(
        engine->FindObject("Canvas/LoadingScreen/LoadingCounter")->GetComponent<sh::Text>()->text,
        "0 %");
    const sh::Image* bar = engine->FindObject("Canvas/LoadingScreen/LoadingBarBack/LoadingBar")
                               ->GetComponent<sh::Image>();
    EXPECT_EQ(bar->fillAmount, 0.f);
    EXPECT_EQ(bar->type, sh::ImageType::Filled) << "any other image shows whole at 0 %";

    ASSERT_TRUE(RunUntilScene("Gameplay"));
    EXPECT_TRUE(engine->FindObject("GameplayMarker"));
    EXPECT_FALSE(engine->FindObject("Canvas"));
    ASSERT_TRUE(RateUS_Popup::instance) << "the prompt stays for the game end";
    EXPECT_EQ(RateUS_Popup::instance->gameObject(), engine->FindObject("RateUsPrompt"));

    // Back to the menu: the first screen stays closed and there is still one prompt.
    engine->scenes().LoadScene(1);
    engine->RunFrames(2);
    ASSERT_EQ(engine->scenes().activeSceneName(), "Main");
    EXPECT_FALSE(Active("Canvas/FirstScreen"));
    // The menu scene brings a prompt of its own when it loads, so this second visit would leave
    // two if one were not dropped.
    EXPECT_EQ(AllOfType<RateUS_Popup>().size(), 1u);
}

TEST_F(MenuScenesTest, NewsButtonOpensTheNewsPage) {
    engine->scenes().LoadNow(1);
    engine->Frame();
    Press("Canvas/FirstScreen/NewsButton");
    // Comparing the whole list also proves that the press opened this page once and nothing else.
    EXPECT_EQ(app->openedAddresses(),
              std::vector<std::string>{"https://sneakhouse.example.com/news"});
    EXPECT_FALSE(Active("Canvas/FirstScreen"));
}

TEST_F(MenuScenesTest, PromptButtonsReachThePrompt) {
    struct Case {
        const char* button;
        bool opensStorePage;
        bool marksRated;
    };
    // Among the stars only the fifth opens the store page, yet all five mark the game as rated.
    // NoButton does neither.
    const Case cases[] = {
        {"RateButton", true, true},   {"NoButton", false, false},   {"Stars/Star1", false, true},
        {"Stars/Star2", false, true}, {"Stars/Star3", false, true}, {"Stars/Star4", false, true},
        {"Stars/Star5", true, true},
    };
    engine->scenes().LoadNow(1);
    engine->Frame();
    ASSERT_TRUE(RateUS_Popup::instance);
    RateUS_Popup& prompt = *RateUS_Popup::instance;
    ASSERT_EQ(prompt.popUp.Get(), engine->FindObject("RateUsPrompt/PopUp"));
    EXPECT_FALSE(Active("RateUsPrompt/PopUp"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The cases share one prompt and one store, so the rated mark and the count left by the
        // previous case are cleared before three new game ends bring the prompt up.
        store->DeleteAll();
        prompt.rateUScount = 0;
        for (int gameEnd = 0; gameEnd < 3; ++gameEnd) prompt.CheckRateUS();
        ASSERT_TRUE(Active("RateUsPrompt/PopUp")) << "offered at the third game end";
        // The app's list of addresses grows from case to case, so each press is judged by the
        // difference: 1 for RateButton, 0 for NoButton.
        const size_t openedBefore = app->openedAddresses().size();

        Press(std::string("RateUsPrompt/PopUp/Panel/") + c.button);

        EXPECT_FALSE(Active("RateUsPrompt/PopUp"));
        EXPECT_EQ(app->openedAddresses().size(), openedBefore + (c.opensStorePage ? 1 : 0));
        EXPECT_EQ(store->GetInt("isRated", 0), c.marksRated ? 1 : 0);
    }
    // Stars/Star5 is the last case and opens the page, so the last address recorded is the one
    // from its press.
    EXPECT_EQ(app->openedAddresses().back(), RateUS_Popup::StorePageAddress(*engine));
}
