// On the game-over popup (or anything shown when a game ends): asks for an interstitial advert
// each time its object is shown.
#pragma once

#include "platform/core/Core.h"

class GameOver : public sh::Component {
    SH_COMPONENT(GameOver, sh::Component)

    void OnEnable() override;
};
