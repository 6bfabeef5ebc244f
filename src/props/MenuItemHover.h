// A menu item that brings a highlight frame of the in-game menu over itself when the pointer
// comes onto it (the first frame for the main panel, the second for the slot panel).
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"
#include "props/Menu.h"

class MenuItemHover : public sh::Component, public sh::IPointerEnterHandler {
    SH_COMPONENT(MenuItemHover, sh::Component)

    sh::Ref<Menu> _Menu;
    bool secondFrame = false;

    void OnPointerEnter(const sh::PointerEventData& e) override;
};
