// The rate-us prompt: offered every few game ends until the player rates the game. One prompt
// lives for the whole run; a menu scene loaded again drops its own copy.
#pragma once

#include "platform/core/Core.h"

#include <string>

class RateUS_Popup : public sh::Component {
    SH_COMPONENT(RateUS_Popup, sh::Component)

    static sh::Ref<RateUS_Popup> instance;

    int displayPopupAfter = 3;  // game ends between offers
    sh::Ref<sh::GameObject> popUp;
    int rateUScount = 0;                    // game ends since the last offer, this run only
    const std::string isRated = "isRated";  // the store key
    int allowedStars = 5;                   // ratings at or above this go on to the store page

    void Awake() override;

    // Called at each game end.
    void CheckRateUS();
    void SetGameAsRated();
    void btnRateClick();
    void RateUs(int stars);
    void btnNoClick();

    // The game's page in the app store.
    static std::string StorePageAddress(sh::Engine& engine);

private:
    void ShowPopUp(bool show);
};
