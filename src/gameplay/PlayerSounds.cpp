// Registers the player's hand sounds and plays them for the pick-up and drop buttons.
#include "gameplay/PlayerSounds.h"

SH_REFLECT(PlayerSounds, "PlayerSounds") {
    r.Field("pickupSound", &PlayerSounds::pickupSound);
    r.Field("throwSound", &PlayerSounds::throwSound);
}

namespace {
void Play(sh::Engine& engine, sh::Ref<sh::AudioSource> PlayerSounds::*which) {
    PlayerSounds* sounds = engine.FindObjectOfType<PlayerSounds>();
    if (!sounds || !sounds->isActiveAndEnabled()) return;
    // A one-shot, so a quick second pick-up layers over the first instead of cutting it.
    if (sh::AudioSource* source = (sounds->*which).Get()) source->PlayOneShot(source->clip);
}
}  // namespace

void PlayerSounds::PlayPickup(sh::Engine& engine) {
    Play(engine, &PlayerSounds::pickupSound);
}

void PlayerSounds::PlayThrow(sh::Engine& engine) {
    Play(engine, &PlayerSounds::throwSound);
}
