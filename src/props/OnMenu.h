// Escape opens the in-game menu on its main panel and closes it again.
#pragma once

#include "platform/core/Core.h"
#include "props/Menu.h"

class OnMenu : public sh::Component {
    SH_COMPONENT(OnMenu, sh::Component)

    sh::Ref<sh::GameObject> MenuCanvas;
    sh::Ref<Menu> _Menu;

    void Update() override;
};
