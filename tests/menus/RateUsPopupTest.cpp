/*
 * Runs the rate-us prompt inside a small two-scene engine and checks when it offers itself, what
 * each answer does and how it copes with a missing store or panel. The fixture loads a menu scene
 * holding the prompt and takes the prompt from its static instance; the tests then call its
 * methods directly instead of pressing buttons. CheckRateUS stands for one game end and may show
 * the panel, while RateUs, btnRateClick and btnNoClick answer it. The outcome is read from the
 * panel's active flag, the progress store and the addresses the app opened.
 */
#include "MenusFixture.h"

using menus_test::MarkerScene;
using menus_test::MenusFixture;

namespace {

const char* kMenuWithPrompt = R"({"name": "Main", "objects": [
    {"name": "MenuMarker"},
    {"name": "RateUsPrompt",
     "components": [{"type": "RateUS_Popup", "popUp": "RateUsPrompt/PopUp"}],
     "children": [{"name": "PopUp", "active": false}]}]})";

const char* kStorePage = "https://store.test/store/apps/details?id=com.test.sneak";

class RateUsPopupTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        StartEngine({{"Splash", MarkerScene("Splash")}, {"Main", kMenuWithPrompt}});
        app->settings().storeWebAddress = "https://store.test";
        app->settings().applicationIdentifier = "com.test.sneak";
        // Index 1 is Main in the list given to StartEngine. The instance is read only after the
        // load and one frame, when the prompt has come to life.
        engine->scenes().LoadNow(1);
        engine->Frame();
        prompt = RateUS_Popup::instance;
    }

    sh::GameObject* popUp() const { return prompt->popUp.Get(); }

    sh::Ref<RateUS_Popup> prompt;
};

}  // namespace

TEST_F(RateUsPopupTest, OnePromptLivesAcrossMenuReloads) {
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->displayPopupAfter, 3);
    EXPECT_EQ(prompt->allowedStars, 5);
    prompt->rateUScount = 2;  // this run's count must survive the reload

    for (int reload = 0; reload < 2; ++reload) {
        engine->scenes().LoadScene(1);
        // Two frames leave time for both the requested load and the removal of the second prompt
        // before the prompts are counted.
        engine->Frame();
        engine->Frame();
        const auto prompts = AllOfType<RateUS_Popup>();
        ASSERT_EQ(prompts.size(), 1u) << "the reloaded menu must drop its own prompt";
        EXPECT_EQ(prompts[0], prompt.Get()) << "the first prompt is the one kept";
        EXPECT_EQ(RateUS_Popup::instance.Get(), prompt.Get());
    }
    EXPECT_TRUE(engine->FindObject("MenuMarker")) << "the rest of the menu reloads as usual";
    EXPECT_EQ(prompt->rateUScount, 2);
    ASSERT_TRUE(popUp()) << "the kept prompt keeps its panel";
    prompt->CheckRateUS();
    EXPECT_TRUE(popUp()->activeSelf());
}

TEST_F(RateUsPopupTest, OfferedEveryFewGameEndsUntilRated) {
    struct Case {
        const char* what;
        int storedIsRated;  // -1: no key
        int displayPopupAfter;
        const char* offers;  // one mark per game end: X offered, . not
    };
    const Case cases[] = {
        {"first install", -1, 3, "..X..X..X"}, {"not rated yet", 0, 3, "..X..X..X"},
        {"rated", 1, 3, "........."},          {"any non-zero counts as rated", 2, 1, "........."},
        {"after one", -1, 1, "XXXXXXXXX"},     {"after zero", -1, 0, "XXXXXXXXX"},
        {"after four", -1, 4, "...X...X."},
    };
    // The cases share one prompt and one store, so the stored answer, the count and the panel are
    // all put back before each.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store->DeleteAll();
        if (c.storedIsRated >= 0) store->SetInt("isRated", c.storedIsRated);
        prompt->rateUScount = 0;
        prompt->displayPopupAfter = c.displayPopupAfter;
        popUp()->SetActive(false);

        std::string offers;
        for (size_t i = 0; i < std::string(c.offers).size(); ++i) {
            // The panel is hidden again after each reading, so an X means that this very call
            // showed it. With displayPopupAfter at 3, nine calls show it at the 3rd, 6th and 9th.
            prompt->CheckRateUS();
            offers += popUp()->activeSelf() ? 'X' : '.';
            popUp()->SetActive(false);
        }
        EXPECT_EQ(offers, c.offers);
        EXPECT_EQ(app->openedAddresses().size(), 0u);
    }
}

TEST_F(RateUsPopupTest, AnswersToTheOffer) {
    struct Case {
        const char* what;
        std::function<void(RateUS_Popup&)> answer;
        bool opensStorePage;
        bool marksRated;
    };
    const Case cases[] = {
        {"five stars", [](RateUS_Popup& p) { p.RateUs(5); }, true, true},
        {"four stars", [](RateUS_Popup& p) { p.RateUs(4); }, false, true},
        {"one star", [](RateUS_Popup& p) { p.RateUs(1); }, false, true},
        {"Rate button", [](RateUS_Popup& p) { p.btnRateClick(); }, true, true},
        {"No button", [](RateUS_Popup& p) { p.btnNoClick(); }, false, false},
        {"three stars, three allowed",
         [](RateUS_Popup& p) {
             p.allowedStars = 3;
             p.RateUs(3);
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store->DeleteAll();
        // Saving the emptied store leaves it with nothing unsaved, so the dirty checks below tell
        // whether the answer itself wrote anything.
        ASSERT_TRUE(store->Save());
        prompt->allowedStars = 5;
        prompt->displayPopupAfter = 3;
        prompt->rateUScount = 0;
        prompt->CheckRateUS();  // one game end already counted
        // One game end out of three does not show the panel, so it is opened by hand to let the
        // test see the answer close it.
        popUp()->SetActive(true);
        // Opened addresses pile up over the cases, so each case compares against the number before
        // its own answer.
        const size_t openedBefore = app->openedAddresses().size();

        c.answer(*prompt);

        EXPECT_FALSE(popUp()->activeSelf());
        const auto& opened = app->openedAddresses();
        if (c.opensStorePage) {
            ASSERT_EQ(opened.size(), openedBefore + 1);
            EXPECT_EQ(opened.back(), kStorePage);
        } else {
            EXPECT_EQ(opened.size(), openedBefore);
        }
        if (c.marksRated) {
            EXPECT_EQ(store->GetInt("isRated", 0), 1);
            EXPECT_TRUE(store->dirty()) << "the answer waits for the store's own save";
        } else {
            EXPECT_FALSE(store->HasKey("isRated"));
            EXPECT_FALSE(store->dirty());
        }
        EXPECT_EQ(prompt->rateUScount, 1) << "answering leaves the game-end count alone";
    }
}

TEST_F(RateUsPopupTest, WithoutAStoreItStillCountsAndReportsTheMissingStore) {
    ExpectEngineError("RateUS_Popup: no progress store installed");
    sh::PrefsStore::Install(*engine, nullptr);
    prompt->displayPopupAfter = 2;
    prompt->CheckRateUS();
    prompt->CheckRateUS();
    EXPECT_TRUE(popUp()->activeSelf());
    prompt->RateUs(5);
    EXPECT_FALSE(popUp()->activeSelf());
    EXPECT_TRUE(LogMentions("no progress store"));
}

TEST_F(RateUsPopupTest, PromptWithoutPanelDoesNothingVisible) {
    // Even with no panel to show or hide, a rating must still be stored, as the last line checks.
    prompt->popUp.Reset();
    prompt->displayPopupAfter = 1;
    prompt->CheckRateUS();
    prompt->btnNoClick();
    prompt->RateUs(5);
    EXPECT_EQ(store->GetInt("isRated", 0), 1);
}
