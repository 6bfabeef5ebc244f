// An armed enemy of the levels: it holds its ground, turns to face the player it can see and,
// after a moment to take aim, shoots with a kit Gun until one of them is down.
#pragma once

#include "platform/core/Core.h"
#include "platform/kit/PlayerController.h"
#include "platform/kit/Weapons.h"

namespace sh {

class EnemyGunner : public Component {
    SH_COMPONENT(EnemyGunner, Component)

    // The gun it fires; its muzzle is turned onto the player before every shot.
    Ref<Gun> gun;
    // Found in the scene at start when not set.
    Ref<PlayerController> player;
    float viewDistance = 14;
    float eyeHeight = 1.5f;
    // How long the player must stay in sight before the first shot.
    float reactionSeconds = 1.0f;
    float turnSpeed = 180;  // degrees per second
    // Set while its level has not begun: it watches but does not shoot.
    bool holdFire = false;

    bool seesPlayer() const { return seesPlayer_; }

    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;

private:
    bool Sees(PlayerController& target, Vec3& aimPoint) const;
    // Turns on the spot; returns how many degrees it is still off.
    float TurnTowards(const Vec3& direction, float dt);

    bool seesPlayer_ = false;
    float inSightFor_ = 0;
};

}  // namespace sh
