/*
 * Opens a door for a neighbour: while a collider whose root object carries sh::Neighbour is in the
 * trigger, a door due to open is operated.
 */
#include "props/NeighbourDoor.h"

#include "platform/kit/Neighbour.h"
#include "platform/physics/Physics.h"

SH_REFLECT(NeighbourDoor, "NeighbourDoor") {
    r.Field("door", &NeighbourDoor::door);
}

void NeighbourDoor::OnTriggerEnter(sh::Collider* other) {
    if (!other || !other->gameObject()->root()->GetComponent<sh::Neighbour>()) return;
    Door* d = door.Get();
    if (d && d->num == 0) d->Operate();
}

// Trying again on each stay matters because Operate refuses while a clip plays; once the door
// opens, `num` is 1 and the calls do nothing.
void NeighbourDoor::OnTriggerStay(sh::Collider* other) {
    OnTriggerEnter(other);
}
