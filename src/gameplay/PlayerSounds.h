// The player's sounds for what the hand does: an item taken into the hand and an item thrown.
// The pick-up and drop buttons play them through the player's sources, so a scene without them
// stays silent rather than failing.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"

class PlayerSounds : public sh::Component {
    SH_COMPONENT(PlayerSounds, sh::Component)
public:
    sh::Ref<sh::AudioSource> pickupSound;
    sh::Ref<sh::AudioSource> throwSound;

    // On the shown player of the current scene, if it has sounds.
    static void PlayPickup(sh::Engine& engine);
    static void PlayThrow(sh::Engine& engine);
};
