// A doorway the neighbour walks through: a closed door in it opens as the neighbour steps into
// the doorway's trigger, as a press of Q would open it, and is left open behind them.
#pragma once

#include "platform/core/Core.h"
#include "props/Door.h"

class NeighbourDoor : public sh::Component {
    SH_COMPONENT(NeighbourDoor, sh::Component)

    sh::Ref<Door> door;

    void OnTriggerEnter(sh::Collider* other) override;
    // A neighbour already in the doorway when the door finished closing still gets through.
    void OnTriggerStay(sh::Collider* other) override;
};
