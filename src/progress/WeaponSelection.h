// The weapon shop: one gun panel on show at a time, bought with the stored cash. Its creation
// also gives a fresh store the starting progress (cash, the first gun, the first level).
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <string>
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
    sh::Ref<sh::Text> buyMessage;            // the purchase dialog's question
    sh::Ref<sh::Text> notEnoughCashMessage;  // what is missing, and where to earn it
    sh::Ref<sh::GameObject> freeCashPopup;   // the video that pays cash, offered when short
    static sh::Ref<WeaponSelection> instance;
    sh::AssetRef<sh::AudioClip> clicksound;
    static bool isStartGame;

    // The starting progress, written when the first-run flag is not "No".
    static void SeedFirstRun(sh::Engine& engine);
    // The purchase dialog's question, naming the gun and its price; each line is a piece the
    // catalogue translates on its own.
    static std::string BuyQuestion(const std::string& gunName, int price);
    // The short-of-cash dialog's text, saying how much more the gun costs.
    static std::string MissingCashMessage(int missing);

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
