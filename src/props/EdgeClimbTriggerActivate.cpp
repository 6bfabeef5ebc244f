/*
 * Enables the linked box whatever collider enters; nothing here disables it again.
 */
#include "props/EdgeClimbTriggerActivate.h"

SH_REFLECT(EdgeClimbTriggerActivate, "EdgeClimbTriggerActivate") {
    r.Field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

void EdgeClimbTriggerActivate::OnTriggerEnter(sh::Collider*) {
    if (sh::BoxCollider* box = triggerToActivate.Get()) box->SetEnabled(true);
}
