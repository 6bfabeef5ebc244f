// The HUD's shuffle button: puts the held item away and holds the next one in the hand.
#pragma once

#include "platform/core/Core.h"

class shuffleItem : public sh::Component {
    SH_COMPONENT(shuffleItem, sh::Component)

    void NextItem();
};
