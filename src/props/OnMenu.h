// Escape opens the in-game menu on its main panel and closes it again; time stands while it
// is open and runs again as it was when it closes.
#pragma once

#include "platform/core/Core.h"
#include "props/Menu.h"

class OnMenu : public sh::Component {
    SH_COMPONENT(OnMenu, sh::Component)

    sh::Ref<sh::GameObject> MenuCanvas;
    sh::Ref<Menu> _Menu;

    void Update() override;

private:
    bool stoppedTime_ = false;
    float resumeScale_ = 1;
};
