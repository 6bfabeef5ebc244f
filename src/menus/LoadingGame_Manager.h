// The first-screen panel of the menu (play, news link): shown once per run; the menu scene
// loaded again later hides it at once.
#pragma once

#include "platform/core/Core.h"

#include <string>

class LoadingGame_Manager : public sh::Component {
    SH_COMPONENT(LoadingGame_Manager, sh::Component)

    static bool isDisplayed;  // the panel has started once in this run
    static bool isClicked;    // a link was opened
    // Back to a fresh run, for tests.
    static void ResetRun();

    void Start() override;
    void Update() override;
    void OpenLink(std::string url);
    void btnPlayClick();
};
