// Patrols a loop of waypoints at a steady speed, turning to face the next one on the level
// (never tilting towards a waypoint above or below).
#pragma once

#include "platform/core/Core.h"

#include <vector>

class AIMove : public sh::Component {
    SH_COMPONENT(AIMove, sh::Component)

    std::vector<sh::Ref<sh::Transform>> pointers;
    float moveSpeed = 0;
    int curIndex = 0;

    void Update() override;

private:
    bool warned_ = false;
};
