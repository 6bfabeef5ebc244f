/*
 * Runs the weapon shop's screen, from choosing a gun panel to paying for it. Awake seeds the store
 * and hides the panels, then Start shows the selected gun's. A panel being enabled puts itself
 * into selectedWeapon through the static instance, and the purchase handlers act on that panel.
 * OnClickBuy opens one of two dialogs and disables the main canvas; the handlers that close a
 * dialog enable it again. Cash, ownership and the selected gun are kept in PrefsManager, not here.
 */
#include "progress/WeaponSelection.h"

#include "platform/audio/AudioSource.h"
#include "platform/locale/Language.h"
#include "platform/store/PrefsStore.h"
#include "progress/PrefsManager.h"
#include "progress/WeaponStatus.h"

#include <string>

SH_REFLECT(WeaponSelection, "WeaponSelection") {
    r.Field("guns", &WeaponSelection::guns);
    r.Field("totalCash", &WeaponSelection::totalCash);
    r.Field("selectedWeapon", &WeaponSelection::selectedWeapon);
    r.Field("mainCanvas", &WeaponSelection::mainCanvas);
    r.Field("gunBuyPopUp", &WeaponSelection::gunBuyPopUp);
    r.Field("notEnoughCash", &WeaponSelection::notEnoughCash);
    r.Field("buyMessage", &WeaponSelection::buyMessage);
    r.Field("notEnoughCashMessage", &WeaponSelection::notEnoughCashMessage);
    r.Field("freeCashPopup", &WeaponSelection::freeCashPopup);
    r.Field("clicksound", &WeaponSelection::clicksound);
    r.Method("OnClickGunButton", &WeaponSelection::OnClickGunButton);
    r.Method("OnClickBuy", &WeaponSelection::OnClickBuy);
    r.Method("OnClickYes", &WeaponSelection::OnClickYes);
    r.Method("OnClickNo", &WeaponSelection::OnClickNo);
    r.Method("OnClickNotEnoughCashOK", &WeaponSelection::OnClickNotEnoughCashOK);
    r.Method("OnClickFreeCash", &WeaponSelection::OnClickFreeCash);
    r.Method("ShowRewardedAd", &WeaponSelection::ShowRewardedAd);
    r.Method("sounds", &WeaponSelection::sounds);
}

sh::Ref<WeaponSelection> WeaponSelection::instance;
bool WeaponSelection::isStartGame = true;

namespace {

constexpr int kStartingCash = 10000;
// Used both as a gun ID in the store and as an index into guns, so a panel's gunID has to equal
// its place in that list.
constexpr int kStartingGun = 1;

// An unset reference is skipped silently, so callers need no check of their own.
void Show(const sh::Ref<sh::GameObject>& object, bool on) {
    if (sh::GameObject* o = object.Get()) o->SetActive(on);
}

}  // namespace

// Any stored value other than "No" starts the seeding, including the empty text a fresh store
// gives.
void WeaponSelection::SeedFirstRun(sh::Engine& engine) {
    if (PrefsManager::getFirstTimePlay(engine) == PrefsManager::no) return;
    PrefsManager::setGunStatus(engine, kStartingGun, PrefsManager::unLocked);
    PrefsManager::setCurrentLevelStatus(engine, 0, PrefsManager::unLocked);
    PrefsManager::setCurrentLevel(engine, 0);
    PrefsManager::setSelectedGun(engine, kStartingGun);
    // This call adds to the total instead of replacing it; from a fresh store's 0 it gives 10000.
    PrefsManager::setTotalCash(engine, kStartingCash);
    // Last, so that an interrupted seeding runs again in full.
    PrefsManager::setFirstTimePlay(engine, PrefsManager::no);
}

// For "Rifle" at 500 the untranslated text has three lines: the name, "Price: 500" and the
// question. An empty name becomes "This weapon".
std::string WeaponSelection::BuyQuestion(const std::string& gunName, int price) {
    // A gap of a space and a line break parts the pieces, so each line is looked up whole.
    const std::string name = gunName.empty() ? std::string(SH_TEXT("This weapon")) : gunName;
    return name + " \n" + SH_TEXT("Price:") + " " + std::to_string(price) + " \n" +
           SH_TEXT("Buy this weapon?");
}

// Expects the difference between price and cash, which is positive because OnClickBuy calls this
// only when the cash falls short.
std::string WeaponSelection::MissingCashMessage(int missing) {
    return std::string(SH_TEXT("Not enough cash: you need")) + " " + std::to_string(missing) + " " +
           SH_TEXT("more.") + " \n" + SH_TEXT("Watch a free-cash video to earn it.");
}

// Gives null, with an error logged, both for an index outside the list and for an empty slot. The
// negative test comes first because the cast to size_t would turn -1 into a huge number.
sh::GameObject* WeaponSelection::Gun(int index) const {
    if (index < 0 || size_t(index) >= guns.size()) {
        sh::log::EngineError(Path() + ": gun " + std::to_string(index) + " is not one of its " +
                             std::to_string(guns.size()) + " gun panels");
        return nullptr;
    }
    sh::GameObject* gun = guns[size_t(index)].Get();
    if (!gun) sh::log::EngineError(Path() + ": guns[" + std::to_string(index) + "] is not set");
    return gun;
}

void WeaponSelection::Awake() {
    // Set before Start shows a panel, since WeaponStatus::OnEnable reaches the shop through it.
    instance = this;
    SeedFirstRun(engine());
    for (const auto& gun : guns) Show(gun, false);
}

void WeaponSelection::Start() {
    if (sh::GameObject* gun = Gun(PrefsManager::getSelectedGun(engine()))) gun->SetActive(true);
    // The stored selection is read again because enabling the panel may have written that panel's
    // own gunID as the selected gun.
    sh::GameObject* shown = Gun(PrefsManager::getSelectedGun(engine()));
    selectedWeapon = shown ? shown->GetComponent<WeaponStatus>() : nullptr;
    if (WeaponStatus* status = selectedWeapon.Get())
        status->updateGunStatus(PrefsManager::getSelectedGun(engine()));
    else if (shown)
        sh::log::EngineError(shown->Path() + ": a gun panel needs a WeaponStatus");
    // Being static, the flag stays false for shops created later in the same run.
    if (isStartGame) isStartGame = false;
}

// Reads the stored total every frame, so purchases and cash earned elsewhere appear without anyone
// notifying the label.
void WeaponSelection::Update() {
    if (sh::Text* label = totalCash.Get())
        label->text = std::to_string(PrefsManager::getTotalCash(engine()));
}

// Hides every panel before showing one, so at most one is on. selectedWeapon is not set here: the
// panel does that when it is enabled.
void WeaponSelection::OnClickGunButton(int gunIndex) {
    for (const auto& gun : guns) Show(gun, false);
    if (sh::GameObject* gun = Gun(gunIndex)) gun->SetActive(true);
}

// Only asks or refuses; the cash is taken in OnClickYes.
void WeaponSelection::OnClickBuy() {
    WeaponStatus* weapon = selectedWeapon.Get();
    if (!weapon) {
        sh::log::EngineError(Path() + ": no gun panel on show to buy");
        return;
    }
    const int cash = PrefsManager::getTotalCash(engine());
    // Cash equal to the price is enough. With 300 in cash and a price of 500, the other dialog
    // reports 200 missing.
    if (cash < weapon->gunPrice) {
        if (sh::Text* message = notEnoughCashMessage.Get())
            message->text = MissingCashMessage(weapon->gunPrice - cash);
        Show(notEnoughCash, true);
    } else {
        const sh::Text* name = weapon->gunName.Get();
        if (!name) sh::log::EngineWarning(weapon->Path() + ": no 'gunName' to name the gun by");
        if (sh::Text* message = buyMessage.Get())
            message->text = BuyQuestion(name ? name->text : std::string(), weapon->gunPrice);
        Show(gunBuyPopUp, true);
    }
    // Reached after either dialog, but not when there is no panel, as no dialog would then be open
    // to enable the canvas again.
    SetCanvasInteractable(false);
}

void WeaponSelection::OnClickYes() {
    WeaponStatus* weapon = selectedWeapon.Get();
    if (!weapon) {
        sh::log::EngineError(Path() + ": no gun panel on show to buy");
        return;
    }
    // The gun on show is the one bought, and now owned it is the one taken into play.
    PrefsManager::setTotalCash(engine(), -weapon->gunPrice);
    PrefsManager::setGunStatus(engine(), weapon->gunID, PrefsManager::unLocked);
    // Needed here because the panel was enabled while its gun was still locked, and OnEnable
    // selects only an unlocked gun.
    PrefsManager::setSelectedGun(engine(), weapon->gunID);
    // Must follow setGunStatus: it reads the stored status back to swap the buy button and price
    // for the play button.
    weapon->updateGunStatus(weapon->gunID);
    Show(gunBuyPopUp, false);
    SetCanvasInteractable(true);
}

// Closes the question without changing anything stored.
void WeaponSelection::OnClickNo() {
    Show(gunBuyPopUp, false);
    SetCanvasInteractable(true);
}

void WeaponSelection::OnClickNotEnoughCashOK() {
    Show(notEnoughCash, false);
    SetCanvasInteractable(true);
}

// Short of cash: the dialog gives way to the video that pays it.
void WeaponSelection::OnClickFreeCash() {
    Show(notEnoughCash, false);
    SetCanvasInteractable(true);
    if (freeCashPopup)
        Show(freeCashPopup, true);
    else
        sh::log::EngineError(Path() + ": 'freeCashPopup' is not set; no video to offer");
}

// Cash is earned through the free-cash popup; this one stays for the buttons that name it.
void WeaponSelection::ShowRewardedAd() {}

// Plays only when the stored "Sounds" text is exactly "True", so a missing setting means silence.
// It asks the store directly, so a missing store is not logged here.
void WeaponSelection::sounds() {
    sh::PrefsStore* store = sh::PrefsStore::Of(engine());
    if (store == nullptr || store->GetString("Sounds", "") != "True") return;
    if (!clicksound) return;
    if (sh::AudioSource* source = gameObject()->GetComponent<sh::AudioSource>())
        source->PlayOneShot(clicksound, 1);
    else
        sh::log::EngineWarning(Path() + ": no AudioSource to play the click sound on");
}

void WeaponSelection::SetCanvasInteractable(bool on) {
    if (sh::CanvasGroup* canvas = mainCanvas.Get()) canvas->interactable = on;
}
