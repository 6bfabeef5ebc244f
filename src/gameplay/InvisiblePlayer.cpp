/*
 * Sets the player controller's invisible flag from trigger events, with enter and stay raising it
 * and exit clearing it.
 */
#include "gameplay/InvisiblePlayer.h"

#include "platform/physics/Physics.h"

SH_REFLECT(InvisiblePlayer, "InvisiblePlayer") {
    r.Field("player", &InvisiblePlayer::player);
}

void InvisiblePlayer::Start() {
    // This lookup replaces whatever the field held before.
    player = engine().FindObjectOfType<sh::PlayerController>();
    if (!player)
        sh::log::EngineWarning(Path() + ": no player in the scene; this zone hides nobody");
}

void InvisiblePlayer::OnTriggerEnter(sh::Collider* other) {
    SetInvisible(other, true);
}

// Another zone the player just left may have cleared the flag while this one still holds them.
void InvisiblePlayer::OnTriggerStay(sh::Collider* other) {
    SetInvisible(other, true);
}

void InvisiblePlayer::OnTriggerExit(sh::Collider* other) {
    SetInvisible(other, false);
}

void InvisiblePlayer::SetInvisible(sh::Collider* other, bool invisible) {
    // The tag is tested on the topmost object, so a collider deep in the player's hierarchy counts
    // although it has no tag itself.
    if (!other || !other->gameObject()->root()->CompareTag("Player")) return;
    if (sh::PlayerController* p = player.Get()) p->invisible = invisible;
}
