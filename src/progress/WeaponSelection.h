// The weapon shop: one gun panel on show at a time, bought with the stored cash. Its creation
// also gives a fresh store the starting progress (cash, the first gun, the first level).
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <vector>

class WeaponStatus;

class WeaponSelection : public sh::Component {
    SH_COMPONENT(WeaponSelection, sh::Component)

    std::vector<sh::Ref<sh::GameObject>> guns;  // by gun ID
    sh::Ref<sh::Text> totalCash;
    sh::Ref<WeaponStatus> selectedWeapon;
    sh::Ref<sh::CanvasGroup> mainCanvas;  // off while a purchase popup is open
    sh::Ref<sh::GameObject> gunBuyPopUp;
    sh::Ref<sh::GameObject> notEnoughCash;
    static sh::Ref<WeaponSelection> instance;
    sh::AssetRef<sh::AudioClip> clicksound;
    static bool isStartGame;

    // The starting progress, written when the first-run flag is not "No".
    static void SeedFirstRun(sh::Engine& engine);

    void Awake() override;
    void Start() override;
    void Update() override;

    void OnClickGunButton(int gunIndex);
    void OnClickBuy();
    void OnClickYes();
    void OnClickNo();
    void OnClickNotEnoughCashOK();
    void OnClickFreeCash();
    void ShowRewardedAd();
    void sounds();

private:
    sh::GameObject* Gun(int index) const;
    void SetCanvasInteractable(bool on);
};
