// The player's weapons: a hitscan gun, a melee weapon and the inventory that switches them.
#pragma once

#include "platform/core/Core.h"

#include <vector>

namespace sh {

// A hitscan gun; gunID is the number the weapon shop sells it under.
class Gun : public Component {
    SH_COMPONENT(Gun, Component)
    int32_t gunID = 1;
    float damage = 25;
    float range = 60;
    float secondsPerShot = 0.25f;
    // Ray from the camera.
    Ref<Transform> muzzle;
    // Push given to a loose object that is hit (N s).
    float impactImpulse = 1.5f;

    // False while the gun is still cooling down from the last shot.
    bool Fire();

private:
    double nextShot_ = 0;
};

class MeleeWeapon : public Component {
    SH_COMPONENT(MeleeWeapon, Component)
    float damage = 20;
    float reach = 1.6f;
    float secondsPerSwing = 0.6f;
    Ref<Transform> origin;

    // False while the last swing is still under way.
    bool Swing();

private:
    double nextSwing_ = 0;
};

// The player's weapons; the first weapon is the gun ID selected when the level starts.
class WeaponInventory : public Component {
    SH_COMPONENT(WeaponInventory, Component)
    int32_t firstWeapon = 1;
    std::vector<Ref<GameObject>> weapons;  // objects carrying a Gun or a MeleeWeapon
    int32_t current = -1;

    void Start() override;
    void Update() override;
    // Shows the weapon with this gun ID (or index for melee) and hides the others.
    bool SelectGun(int32_t gunID);
    // Shows the weapon at this place in the list (the number keys, from 0).
    bool SelectSlot(int32_t index);
    GameObject* currentWeapon() const;
    // Fires or swings the current weapon; false when there is none or it is not ready.
    bool Attack();
};

}  // namespace sh
