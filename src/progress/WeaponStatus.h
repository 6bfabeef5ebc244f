// One gun panel of the weapon shop: its price and whether it shows the buy or the play button.
// Showing a panel makes its gun the selected one, bought or not.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

class WeaponStatus : public sh::Component {
    SH_COMPONENT(WeaponStatus, sh::Component)

    int32_t gunID = 0;  // the panel's place in the shop's list and the kit's weapon index
    int32_t gunPrice = 0;
    sh::Ref<sh::GameObject> buyBtn;
    sh::Ref<sh::GameObject> playBtn;
    sh::Ref<sh::GameObject> pricePanel;
    sh::Ref<sh::Text> gunName;  // the panel's name label: the purchase dialogs name the gun by it

    void OnEnable() override;
    void updateGunStatus(int gunID);
};
