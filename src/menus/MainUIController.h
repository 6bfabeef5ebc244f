// The menu's own buttons: play, new game, quit with its confirmation, and the three store and
// policy pages.
#pragma once

#include "platform/core/Core.h"

class MainUIController : public sh::Component {
    SH_COMPONENT(MainUIController, sh::Component)

    sh::Ref<sh::GameObject> loading;  // carries the loading screen
    sh::Ref<sh::GameObject> quitDialog;
    sh::Ref<sh::GameObject> popupResetGame;

    void Awake() override;

    void OnClickPlay();
    void OnClickExit();
    void OnClickYes();
    void OnClickNo();
    void objectDeactive(sh::GameObject* dialog);
    // Opens a screen of the menu (the level grid, the shop).
    void objectActive(sh::GameObject* screen);
    void OnRateUs();
    void OnMoreGames();
    void OnClickPrivacyPolicy();
    void OnClickNewGame();

    // The pages the menu opens, from the build settings.
    static std::string StorePageAddress(sh::Engine& engine);
    static std::string DeveloperPageAddress(sh::Engine& engine);
};
