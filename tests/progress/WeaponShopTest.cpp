// The weapon shop from the store: first-run seeding, the panel on show, purchases against
// more, equal and less cash, and the canvas held while a popup asks.
#include "SceneFixture.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "progress/PrefsManager.h"
#include "progress/WeaponSelection.h"
#include "progress/WeaponStatus.h"

namespace {

// Drives the weapon shop through its click handlers and checks the stored cash, gun status and
// selection beside what the scene shows. GunPanel writes the JSON of one gun's panel and Shop sets
// three of them into the full scene, which each test loads before it does anything else. Loading
// seeds an empty store, so tests start from 10000 cash with gun 1 owned and selected, then move
// the cash to the amount they need. The usual path is to pick a gun, click buy, answer the popup,
// then read the store and the panel's marks.
std::string GunPanel(int id, int price) {
    const std::string n = std::to_string(id);
    // References are full paths from the root, so this prefix must match where Shop() nests the
    // panel: id 2 gives "Shop/Panel/Gun2", and its buy button "Shop/Panel/Gun2/Buy".
    const std::string p = "Shop/Panel/Gun" + n;
    return R"({"name": "Gun)" + n + R"(", "active": false, "components": [{"type": "WeaponStatus",
        "gunID": )" +
           n + R"(, "gunPrice": )" + std::to_string(price) + R"(, "buyBtn": ")" + p +
           R"(/Buy", "playBtn": ")" + p + R"(/Play", "pricePanel": ")" + p + R"(/Price",
        "gunName": ")" +
           p + R"(/Name"}],
        "children": [{"name": "Name", "components": [{"type": "Text", "text": "Gun )" +
           n + R"("}]},
                     {"name": "Buy", "components": [{"type": "Button"}]},
                     {"name": "Play", "components": [{"type": "Button"}]},
                     {"name": "Price"}]})";
}

// Gun 0 costs 1500, gun 1 nothing (the starting gun), gun 2 2500. The popups sit beside the
// canvas group, not under it, or they would be held too.
sh::Json Shop() {
    // The guns list and the spliced panels keep the same order, so the index passed to
    // OnClickGunButton is also the gun's ID and the number in its object name.
    return sh::Json::parse(R"({"name": "Menu", "objects": [{"name": "Shop",
        "components": [{"type": "WeaponSelection",
            "guns": ["Shop/Panel/Gun0", "Shop/Panel/Gun1", "Shop/Panel/Gun2"],
            "totalCash": "Shop/Panel/Cash", "mainCanvas": "Shop/Panel",
            "gunBuyPopUp": "Shop/BuyPopUp", "notEnoughCash": "Shop/NotEnough",
            "buyMessage": "Shop/BuyPopUp/Message", "notEnoughCashMessage": "Shop/NotEnough/Message",
            "freeCashPopup": "Shop/FreeCash"}],
        "children": [
            {"name": "Panel", "components": [{"type": "CanvasGroup"}], "children": [
                {"name": "Cash", "components": [{"type": "Text"}]},
                {"name": "Tab", "components": [{"type": "Button"}]},
                )" + GunPanel(0, 1500) +
                           "," + GunPanel(1, 0) + "," + GunPanel(2, 2500) + R"(]},
            {"name": "BuyPopUp", "active": false,
             "children": [{"name": "Message", "components": [{"type": "Text"}]},
                          {"name": "Yes", "components": [{"type": "Button"}]}]},
            {"name": "NotEnough", "active": false,
             "children": [{"name": "Message", "components": [{"type": "Text"}]},
                          {"name": "Ok", "components": [{"type": "Button"}]}]},
            {"name": "FreeCash", "active": false}]}]})");
}

class WeaponShopTest : public progress_test::SceneFixture {
protected:
    // Looked up on each call rather than kept, so it still finds the right component after
    // NewEngine has replaced the engine.
    WeaponSelection& shop() { return *Find("Shop")->GetComponent<WeaponSelection>(); }
    std::string TextOf(const std::string& path) {
        return Find(path)->GetComponent<sh::Text>()->text;
    }
    // Tab has no part in buying; it is a plain button under the canvas group, so whether it can be
    // pressed tells whether the group is held.
    bool CanvasTakesTaps() {
        return Find("Shop/Panel/Tab")->GetComponent<sh::Button>()->IsInteractable();
    }
    // Buy, Play and Price of a panel, as shown (x) or hidden (.).
    std::string Marks(int gun) {
        const std::string p = "Shop/Panel/Gun" + std::to_string(gun);
        std::string m;
        // Reads each part's own active flag, so the marks do not depend on the panel itself being
        // on show. An owned gun reads ".x." (Play only), a locked one "x.x" (Buy and Price).
        for (const char* part : {"/Buy", "/Play", "/Price"})
            m += Find(p + part)->activeSelf() ? 'x' : '.';
        return m;
    }
};

TEST_F(WeaponShopTest, AFreshStoreIsSeededOnceAndTheStartingGunIsOnShow) {
    Load(Shop());
    EXPECT_EQ(PrefsManager::getTotalCash(*engine), 10000);
    EXPECT_EQ(PrefsManager::getGunStatus(*engine, 1), "Unlocked");
    EXPECT_EQ(PrefsManager::getCurrentLevelStatus(*engine, 0), "Unlocked");
    EXPECT_EQ(PrefsManager::getCurrentLevel(*engine), 0);
    EXPECT_EQ(PrefsManager::getSelectedGun(*engine), 1);
    EXPECT_EQ(PrefsManager::getFirstTimePlay(*engine), "No");
    EXPECT_TRUE(Shown("Shop/Panel/Gun1"));
    EXPECT_FALSE(Shown("Shop/Panel/Gun0"));
    EXPECT_EQ(Marks(1), ".x.");
    EXPECT_EQ(shop().selectedWeapon.Get(), Find("Shop/Panel/Gun1")->GetComponent<WeaponStatus>());
    engine->Frame();
    EXPECT_EQ(Find("Shop/Panel/Cash")->GetComponent<sh::Text>()->text, "10000");

    // The shop made again: no second seeding, and it shows the gun chosen last among those
    // owned, not the locked one last looked at.
    PrefsManager::setGunStatus(*engine, 2, PrefsManager::unLocked);
    // Gun 2 is owned by now and gun 0 is not, so looking at gun 0 last must leave gun 2 as the
    // stored choice.
    shop().OnClickGunButton(2);
    shop().OnClickGunButton(0);
    // setTotalCash takes a change, not a new total: 10000 - 500 leaves the 9500 checked below. A
    // second seeding would show up as another figure.
    PrefsManager::setTotalCash(*engine, -500);
    NewEngine();
    Load(Shop());
    EXPECT_EQ(PrefsManager::getTotalCash(*engine), 9500);
    EXPECT_TRUE(Shown("Shop/Panel/Gun2"));
    EXPECT_FALSE(Shown("Shop/Panel/Gun0"));
    EXPECT_EQ(Marks(2), ".x.");
}

TEST_F(WeaponShopTest, PurchasesAgainstTheStoredCash) {
    struct Case {
        const char* name;
        int cash;  // after the seeding
        int gun;
        bool bought;
        int cashAfter;
        const char* message;  // the dialog's, naming the gun and the price or what is missing
    };
    // Guns 2 and 0 cost 2500 and 1500. The purchases leave 10000 - 2500 = 7500 and 2500 - 2500 =
    // 0, so a price equal to the cash is still affordable; the refusals name the gap, 2500 - 2000
    // = 500 and 1500 - 0 = 1500.
    const Case cases[] = {
        {"more cash than the price", 10000, 2, true, 7500,
         "Gun 2 \nPrice: 2500 \nBuy this weapon?"},
        {"exactly the price", 2500, 2, true, 0, "Gun 2 \nPrice: 2500 \nBuy this weapon?"},
        {"less than the price", 2000, 2, false, 2000,
         "Not enough cash: you need 500 more. \nWatch a free-cash video to earn it."},
        {"nothing at all", 0, 0, false, 0,
         "Not enough cash: you need 1500 more. \nWatch a free-cash video to earn it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the store before the new engine loads makes the seeding run again, so no case
        // inherits the cash or guns of the one before.
        store->DeleteAll();
        NewEngine();
        Load(Shop());
        // Passes the difference from the seeded total: for a case with 2500 that is 2500 - 10000 =
        // -7500.
        PrefsManager::setTotalCash(*engine, c.cash - PrefsManager::getTotalCash(*engine));
        Press("Shop/Panel/Tab");  // a tab press: the gun buttons call OnClickGunButton
        shop().OnClickGunButton(c.gun);
        EXPECT_EQ(PrefsManager::getSelectedGun(*engine), 1)
            << "a locked gun on show is not the one taken into play";
        EXPECT_EQ(Marks(c.gun), "x.x");

        // OnClickBuy only opens a dialog and holds the canvas; the cash and the gun's status are
        // checked after the answer below.
        shop().OnClickBuy();
        EXPECT_EQ(Shown("Shop/BuyPopUp"), c.bought);
        EXPECT_EQ(Shown("Shop/NotEnough"), !c.bought);
        EXPECT_FALSE(CanvasTakesTaps()) << "the shop waits for the popup";
        EXPECT_EQ(TextOf(c.bought ? "Shop/BuyPopUp/Message" : "Shop/NotEnough/Message"), c.message);
        if (c.bought)
            Press("Shop/BuyPopUp/Yes"), shop().OnClickYes();
        else
            Press("Shop/NotEnough/Ok"), shop().OnClickNotEnoughCashOK();
        EXPECT_TRUE(CanvasTakesTaps());
        EXPECT_FALSE(Shown("Shop/BuyPopUp"));
        EXPECT_FALSE(Shown("Shop/NotEnough"));
        EXPECT_EQ(PrefsManager::getTotalCash(*engine), c.cashAfter);
        EXPECT_EQ(PrefsManager::getGunStatus(*engine, c.gun), c.bought ? "Unlocked" : "");
        EXPECT_EQ(PrefsManager::getSelectedGun(*engine), c.bought ? c.gun : 1)
            << "a gun bought is the one taken into play";
        EXPECT_EQ(Marks(c.gun), c.bought ? ".x." : "x.x");
        EXPECT_FALSE(store->dirty()) << "every purchase is saved at once";
    }
}

TEST_F(WeaponShopTest, ShortOfCashTheDialogOffersTheFreeCashVideo) {
    Load(Shop());
    // Adding the negated total brings the cash to exactly zero, so gun 0 at 1500 is out of reach.
    PrefsManager::setTotalCash(*engine, -PrefsManager::getTotalCash(*engine));
    shop().OnClickGunButton(0);
    shop().OnClickBuy();
    ASSERT_TRUE(Shown("Shop/NotEnough"));
    // One call swaps the dialogs and releases the canvas, with no frame run in between.
    shop().OnClickFreeCash();
    EXPECT_FALSE(Shown("Shop/NotEnough"));
    EXPECT_TRUE(Shown("Shop/FreeCash"));
    EXPECT_TRUE(CanvasTakesTaps()) << "the shop takes taps again once the video is done";
}

TEST_F(WeaponShopTest, SaysNoToThePurchaseAndNothingChanges) {
    Load(Shop());
    // Gun 0 costs 1500 against the seeded 10000, so the buy dialog opens and the refusal comes
    // from the player, not from a lack of cash.
    shop().OnClickGunButton(0);
    shop().OnClickBuy();
    ASSERT_TRUE(Shown("Shop/BuyPopUp"));
    shop().OnClickNo();
    EXPECT_FALSE(Shown("Shop/BuyPopUp"));
    EXPECT_TRUE(CanvasTakesTaps());
    EXPECT_EQ(PrefsManager::getTotalCash(*engine), 10000);
    EXPECT_EQ(PrefsManager::getGunStatus(*engine, 0), "");
}

TEST_F(WeaponShopTest, TheClickSoundPlaysOnlyWithSoundSwitchedOn) {
    sh::Audio::Install(*engine);
    Load(Shop());
    // The scene's JSON gives the shop no audio source, so one is added here for sounds() to play
    // through.
    auto* source = Find("Shop")->AddComponent<sh::AudioSource>();
    std::string error;
    shop().clicksound = sh::LoadWavFile(
        std::string(SH_TEST_FIXTURES_DIR) + "/../assets/sounds/ui_click.wav", error);
    ASSERT_TRUE(shop().clicksound) << error;
    const struct {
        const char* stored;  // null: no key
        bool plays;
    } cases[] = {{"True", true}, {"False", false}, {"true", false}, {nullptr, false}};
    // Only the exact text "True" switches the sound on; lower-case "true" and a missing key both
    // count as off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Without the stop, a sound started by the "True" case could still be playing when the
        // silent cases are checked.
        source->Stop();
        if (c.stored)
            store->SetString("Sounds", c.stored);
        else
            store->DeleteKey("Sounds");
        shop().sounds();
        EXPECT_EQ(source->isPlaying(), c.plays);
    }
}

}  // namespace
