// Switches another collider on the first time anything enters this trigger (a ledge that can
// only be climbed once the player has come near it).
#pragma once

#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

class EdgeClimbTriggerActivate : public sh::Component {
    SH_COMPONENT(EdgeClimbTriggerActivate, sh::Component)

    sh::Ref<sh::BoxCollider> triggerToActivate;

    void OnTriggerEnter(sh::Collider* other) override;
};
