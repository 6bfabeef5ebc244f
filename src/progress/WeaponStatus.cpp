/*
 * Ties a gun panel to the stored status of its gun. Enabling the panel selects the gun if it is
 * unlocked, refreshes the buttons and reports the panel to the shop as the one on show.
 */
#include "progress/WeaponStatus.h"

#include "progress/PrefsManager.h"
#include "progress/WeaponSelection.h"

SH_REFLECT(WeaponStatus, "WeaponStatus") {
    r.Field("gunID", &WeaponStatus::gunID);
    r.Field("gunPrice", &WeaponStatus::gunPrice);
    r.Field("buyBtn", &WeaponStatus::buyBtn);
    r.Field("playBtn", &WeaponStatus::playBtn);
    r.Field("pricePanel", &WeaponStatus::pricePanel);
    r.Field("gunName", &WeaponStatus::gunName);
    r.Method("updateGunStatus", &WeaponStatus::updateGunStatus);
}

void WeaponStatus::OnEnable() {
    // Only a gun the player owns goes into play: a locked one is on show to be bought.
    if (PrefsManager::getGunStatus(engine(), gunID) == PrefsManager::unLocked)
        PrefsManager::setSelectedGun(engine(), gunID);
    updateGunStatus(gunID);
    // The shop's instance is empty until its Awake has run, hence the check.
    if (WeaponSelection* shop = WeaponSelection::instance.Get()) shop->selectedWeapon = this;
}

// Any status other than "Unlocked", including the empty text of an unrecorded gun, shows the buy
// button and price.
void WeaponStatus::updateGunStatus(int id) {
    const bool unlocked = PrefsManager::getGunStatus(engine(), id) == PrefsManager::unLocked;
    if (sh::GameObject* o = buyBtn.Get()) o->SetActive(!unlocked);
    if (sh::GameObject* o = pricePanel.Get()) o->SetActive(!unlocked);
    if (sh::GameObject* o = playBtn.Get()) o->SetActive(unlocked);
}
