// The menu's popup buttons: each opens one popup of the menu, or a prompt that outlives it.
#pragma once

#include "platform/core/Core.h"

class MainMenuButton : public sh::Component {
    SH_COMPONENT(MainMenuButton, sh::Component)

    sh::Ref<sh::GameObject> popupMoreGame;
    sh::Ref<sh::GameObject> popupPrivcyPolicy;
    sh::Ref<sh::GameObject> popupFacebook;
    sh::Ref<sh::GameObject> popupFreeCash;
    sh::Ref<sh::GameObject> popupExit;

    void OnClickExit();
    void OnClickRateus();
    void OnClickMoreGames();
    void OnClickPrivcyPolicy();
    void OnclickFacebook();
    void OnClickbtnFreeCash();
    // The privacy panels outlive the menu that placed them, so the button reaches them through
    // the published module rather than the menu's own copy, which a reloaded menu drops.
    void OnClickPrivacyInfo();

private:
    void Open(const sh::Ref<sh::GameObject>& popup, const char* field);
};
