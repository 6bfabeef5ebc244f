// Display set-up for a phone held upright: the screen never dims while the game runs, and the
// main camera draws at 9:16.
#pragma once

#include "platform/core/Core.h"

// The portrait aspect the camera is held to.
constexpr float kPortraitAspect = 0.5625f;

class multiRez : public sh::Component {
    SH_COMPONENT(multiRez, sh::Component)

    void Awake() override;
    void Start() override;
};
