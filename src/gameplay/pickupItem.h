// The HUD's pick-up button and the player's hand: the item on offer, the carried items hanging
// at one anchor in front of the camera and the one of them that is held (shown). The hand is
// shared by the pick-up, drop and shuffle buttons.
#pragma once

#include "platform/core/Core.h"

#include <vector>

class pickupItem : public sh::Component {
    SH_COMPONENT(pickupItem, sh::Component)

    sh::Ref<sh::GameObject> playerCenterPoint;
    static sh::Ref<sh::GameObject> _itemToPic;
    static sh::Ref<sh::GameObject> _itemToHold;
    bool _showAfterPick = false;
    static std::vector<sh::Ref<sh::GameObject>> inHandItems;

    // Every new pick-up button starts a scene with an empty hand.
    pickupItem();
    pickupItem(const pickupItem& other);

    void SetItemToPic(sh::GameObject* item, bool showAfterPicking);
    void btnPickupItem();

    static sh::GameObject* GetPickedItem();
    // Whether the item is one of the carried items.
    static bool InHand(const sh::GameObject* item);
    // Holds and shows the most recently picked item still in the hand; false when it is empty.
    static bool SetPickedItem();
    static void SetPickedItem(sh::GameObject* item);

private:
    void CarryOfferedItem(sh::GameObject* item);
};
