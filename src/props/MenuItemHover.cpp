/*
 * Passes its own object to the menu as the frame's target, so the frame takes this item's anchored
 * position.
 */
#include "props/MenuItemHover.h"

SH_REFLECT(MenuItemHover, "MenuItemHover") {
    r.Field("_Menu", &MenuItemHover::_Menu);
    r.Field("secondFrame", &MenuItemHover::secondFrame);
}

void MenuItemHover::OnPointerEnter(const sh::PointerEventData&) {
    Menu* menu = _Menu.Get();
    if (!menu) return;
    if (secondFrame)
        menu->OnObvodka2(gameObject());
    else
        menu->OnObvodka(gameObject());
}
