// Marks a scene object that belongs to OPPO builds only: every other build hides it at start.
#pragma once

#include "platform/core/Core.h"

class plat : public sh::Component {
    SH_COMPONENT(plat, sh::Component)

    sh::Ref<sh::GameObject> ownObject;

    void Start() override;
};
