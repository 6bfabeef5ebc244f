// The update prompt: asked only when the version published for the app is newer than the one
// running, compared number by number; and the consent popup's description.
#include "MenusFixture.h"
#include "menus/PrivacyPolicy.h"
#include "menus/UpDateGame.h"

#include <set>

using menus_test::MenusFixture;

namespace {

TEST(CompareVersions, OrdersNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> order;  // sign only
    };
    // As text, "1.10" sorts before "1.9"; by number 10 beats 9. Missing trailing numbers count as
    // zero, and leading zeros and outer white space are ignored. The twenty-digit number is too
    // large for 64 bits and must still compare as the larger one. Empty parts, letters and signs
    // give no order at all, whichever side they are on.
    const Case cases[] = {
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"2.0", "1.99.99", 1},
        {"1.0", "1", 0},
        {"1.0.0", "1.0", 0},
        {"01.2", "1.2", 0},
        {" 1.2\n", "1.2", 0},
        {"1.2.1", "1.2", 1},
        {"99999999999999999999.1", "9.1", 1},
        {"", "1.0", std::nullopt},
        {"1..2", "1.0", std::nullopt},
        {"1.2.", "1.0", std::nullopt},
        {"v1.2", "1.0", std::nullopt},
        {"1.2-beta", "1.0", std::nullopt},
        {"1.0", "latest", std::nullopt},
        {"-1.0", "1.0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        std::string why;
        const auto got = CompareVersions(c.a, c.b, &why);
        // Stopping on a mismatch protects the reads of *c.order below.
        ASSERT_EQ(got.has_value(), c.order.has_value());
        if (got) {
            // Only the sign matters. For an expected 0 both comparisons must be false, so the two
            // lines together also pin down equality.
            EXPECT_EQ(*got > 0, *c.order > 0);
            EXPECT_EQ(*got < 0, *c.order < 0);
        } else {
            EXPECT_NE(why.find("is not a version"), std::string::npos) << why;
        }
    }
}

// The two menus differ only in restrictUpdate, which the free one leaves at its default. The panel
// starts hidden, so seeing it means that the updater opened it.
const char* kMenuWithUpdater(bool restrict) {
    return restrict ? R"({"name": "Main", "objects": [{"name": "Updater",
        "components": [{"type": "UpDateGame", "upgradePopUp": "Updater/Panel", "restrictUpdate": true}],
        "children": [{"name": "Panel", "active": false}]}]})"
                    : R"({"name": "Main", "objects": [{"name": "Updater",
        "components": [{"type": "UpDateGame", "upgradePopUp": "Updater/Panel"}],
        "children": [{"name": "Panel", "active": false}]}]})";
}

class UpdatePromptTest : public MenusFixture {
protected:
    // Loads the menu with the stored published version (null: none stored).
    UpDateGame* Start(const char* stored, bool restrict) {
        // The published version has to be stored before the menu loads, because the updater
        // decides while the menu starts up.
        if (stored)
            store->SetString("Version", stored);
        else
            store->DeleteKey("Version");
        // Each call replaces the engine and the app, so the log and the recorded addresses start
        // empty for every case. Pointers from an earlier call are dead after this.
        StartEngine({{"Main", kMenuWithUpdater(restrict)}});
        // The settings belong to the app that StartEngine has just made, and must be filled in
        // before the menu loads and compares versions.
        app->settings().version = "1.9";
        app->settings().storeWebAddress = "https://store.test";
        app->settings().applicationIdentifier = "com.test.sneak";
        engine->scenes().LoadNow(0);
        engine->Frame();
        sh::GameObject* o = engine->FindObject("Updater");
        return o ? o->GetComponent<UpDateGame>() : nullptr;
    }
    // A panel that is gone counts as not shown, so this also works after the updater has left.
    bool PanelShown() {
        sh::GameObject* panel = engine->FindObject("Updater/Panel");
        return panel && panel->activeSelf();
    }
};

TEST_F(UpdatePromptTest, AsksOnlyForANewerPublishedVersion) {
    struct Case {
        const char* stored;  // the running version is 1.9
        bool asks;
        bool logsWhy;
    };
    // An absent or empty version means that nothing was published: no question and no log line.
    // "1.9.0" equals the running 1.9, while "1.9.1" is newer. Unreadable text never asks, but
    // leaves the reason in the log.
    const Case cases[] = {
        {nullptr, false, false},  {"", false, false},        {"1.9", false, false},
        {"1.9.0", false, false},  {"1.8", false, false},     {"0.9.9", false, false},
        {"1.10", true, false},    {"2.0", true, false},      {"1.9.1", true, false},
        {"garbage", false, true}, {"1.9 beta", false, true},
    };
    // Both passes expect the same answers: restrictUpdate has no say in whether the player is
    // asked.
    for (const bool restrict : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.stored ? c.stored : "(absent)") +
                         (restrict ? ", restricted" : ""));
            UpDateGame* updater = Start(c.stored, restrict);
            ASSERT_TRUE(updater);
            EXPECT_EQ(updater->isUpdateRequire(), c.asks);
            EXPECT_EQ(PanelShown(), c.asks);
            EXPECT_EQ(LogMentions("is not a version"), c.logsWhy);
            // The updater stays across scene loads even when it had nothing to ask.
            EXPECT_TRUE(updater->gameObject()->keepAcrossLoads());
        }
    }
}

TEST_F(UpdatePromptTest, UpdateOpensTheStorePageAndCancelObeysRestrictUpdate) {
    for (const bool restrict : {false, true}) {
        SCOPED_TRACE(restrict ? "restricted" : "free");
        UpDateGame* updater = Start("2.0", restrict);
        ASSERT_TRUE(updater && PanelShown());
        updater->btnUpdate();
        // Exactly one in both passes, because Start gives each pass a new app with an empty
        // record.
        ASSERT_EQ(app->openedAddresses().size(), 1u);
        EXPECT_EQ(app->openedAddresses()[0],
                  "https://store.test/store/apps/details?id=com.test.sneak");
        EXPECT_TRUE(PanelShown()) << "the panel stays after Update";

        updater->btnCancel();
        // The frame gives a dismissed updater time to be removed before it is looked up. In the
        // free pass the updater pointer must not be used from here on.
        engine->Frame();
        if (restrict) {
            EXPECT_TRUE(PanelShown()) << "a mandatory update cannot be dismissed";
            EXPECT_TRUE(engine->FindObject("Updater"));
        } else {
            EXPECT_FALSE(engine->FindObject("Updater")) << "a dismissed updater leaves";
        }
    }
}

TEST_F(MenusFixture, ConsentDescriptionIsPickedOnEachShowingOnlyWhenAsked) {
    StartEngine({{"Main", R"({"name": "Main", "objects": [
        {"name": "Random", "active": false, "components": [{"type": "PrivacyPolicy",
            "showRandomDescriptions": true, "descritions": ["A", "B", "C"],
            "descriptionText": "Random/Label"}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "editor"}]}]},
        {"name": "Fixed", "active": false, "components": [{"type": "PrivacyPolicy",
            "descritions": ["A"], "descriptionText": "Fixed/Label"}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "editor"}]}]},
        {"name": "Empty", "active": false, "components": [{"type": "PrivacyPolicy",
            "showRandomDescriptions": true, "descriptionText": "Empty/Label"}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "editor"}]}]}]})"}});
    engine->scenes().LoadNow(0);
    // The labels are read while their parents are hidden, which works because FindObject also
    // finds inactive objects.
    auto text = [&](const char* path) {
        return engine->FindObject(std::string(path) + "/Label")->GetComponent<sh::Text>()->text;
    };
    std::set<std::string> seen;
    // If the three texts are equally likely, the chance that 40 showings miss one of them is below
    // one in three million.
    for (int i = 0; i < 40; ++i) {
        for (const char* path : {"Random", "Fixed", "Empty"}) {
            // The objects start inactive, so each switch to active is a new showing and a new
            // chance to pick a text.
            engine->FindObject(path)->SetActive(true);
            engine->FindObject(path)->SetActive(false);
        }
        seen.insert(text("Random"));
        EXPECT_EQ(text("Fixed"), "editor");
        EXPECT_EQ(text("Empty"), "editor") << "nothing to pick from keeps the editor's text";
    }
    // The set must match exactly, so "editor" may not appear in it: the very first showing already
    // has to replace the text.
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "C"}));

    auto* popup = engine->FindObject("Fixed")->GetComponent<PrivacyPolicy>();
    engine->FindObject("Fixed")->SetActive(true);
    popup->btnYes();
    EXPECT_TRUE(engine->FindObject("Fixed")->activeSelf()) << "Yes does nothing of its own";
    popup->btnNo();
    EXPECT_FALSE(engine->FindObject("Fixed")->activeSelf());
}

}  // namespace
