// A hiding zone: while any part of the player's hierarchy (a carried item too) is inside its
// trigger, the neighbour cannot see the player.
#pragma once

#include "platform/core/Core.h"
#include "platform/kit/Kit.h"

class InvisiblePlayer : public sh::Component {
    SH_COMPONENT(InvisiblePlayer, sh::Component)

    sh::Ref<sh::PlayerController> player;

    void Start() override;
    void OnTriggerEnter(sh::Collider* other) override;
    void OnTriggerStay(sh::Collider* other) override;
    void OnTriggerExit(sh::Collider* other) override;

private:
    void SetInvisible(sh::Collider* other, bool invisible);
};
