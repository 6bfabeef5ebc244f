// The splash screen's hand-off: after a short pause it opens the main menu.
#pragma once

#include "platform/core/Core.h"

class LoadLevel : public sh::Component {
    SH_COMPONENT(LoadLevel, sh::Component)

    // Seconds the splash stays up.
    float Delay = 3;

    void Start() override;
    // Opens the menu scene (build index 1) in place of everything loaded.
    void nextLevel();
};
