// The first-person kit's scene components: the player (controller, input, camera control,
// health), characters and their body parts, damage zones, breakables, weapons, the neighbour,
// and the hook points at which the kit calls the game. The neighbour has its own header,
// Neighbour.h.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Core.h"

namespace sh {

class CharacterDamage;

// Where the kit calls game code. The game fills these once at start; an empty hook does nothing.
struct KitHooks {
    // The player takes damage: called first, before anything is applied, whatever the source.
    static std::function<void()> playerDamaged;
    // The player died: called after the kit's own death effects.
    static std::function<void()> playerDied;
    // A non-player character's hit points reached 0, before the kit's own death handling.
    static std::function<void(CharacterDamage&)> characterKilled;
    // The player hit a head part of a character (after the damage was forwarded).
    static std::function<void()> headHit;
    static void Reset();
};

// Movement, look and actions read this; disabling it stops all three.
class PlayerInput : public Component {
    SH_COMPONENT(PlayerInput, Component)
    // Degrees of turn per pixel of mouse motion.
    float lookSensitivity = 0.15f;
};

// Whether the player's input on (or above) this object allows movement, look and actions. An
// object without a PlayerInput anywhere in its hierarchy is never switched off.
bool PlayerInputEnabled(const GameObject* anyPartOfPlayer);

// The player: walks (W A S D), runs (Left Shift with W), jumps (Space), falls under gravity and
// collides with the house through a capsule; landing too fast hurts.
class PlayerController : public Component {
    SH_COMPONENT(PlayerController, Component)

    float walkSpeed = 2.5f;
    float runSpeed = 5.0f;
    float jumpSpeed = 4.5f;
    float gravity = 9.81f;
    float capsuleRadius = 0.35f;
    float capsuleHeight = 1.8f;
    float stepHeight = 0.35f;
    // Landing faster than this (m/s) hurts, by fallDamagePerSpeed per m/s above it.
    float safeLandingSpeed = 9.0f;
    float fallDamagePerSpeed = 8.0f;
    // While set, the neighbour treats the player as not seen.
    bool invisible = false;
    // How far running footsteps carry (metres).
    float runNoiseRadius = 10.0f;

    bool grounded() const { return grounded_; }
    bool running() const { return running_; }
    Vec3 velocity() const { return velocity_; }
    // The downward speed of the last landing (m/s).
    float lastLandingSpeed() const { return fallSpeed_; }

    // Drops all motion at once (death, teleports); gravity takes over from rest.
    void Stop();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void MoveHorizontally(Vec3& feet, Vec3 move);
    void PushOutOfWalls(Vec3& feet);
    void MoveVertically(Vec3& feet, const Vec3& before, bool stayedGrounded, float dt);
    void Land(float speed);

    bool grounded_ = false;
    bool running_ = false;
    bool jumpQueued_ = false;
    Vec3 velocity_{0, 0, 0};
    float fallSpeed_ = 0;
    float sinceFootstep_ = 0;
};

// On the first child of the camera rig: mouse look, and the road back to the player's root.
class CameraControl : public Component {
    SH_COMPONENT(CameraControl, Component)
    Ref<GameObject> playerObj;
    float minPitch = -80, maxPitch = 80;
    void LateUpdate() override;

private:
    float pitch_ = 0;
};

// The player's hit points. ApplyDamage is the one entry point for every kind of damage.
class PlayerHealth : public Component {
    SH_COMPONENT(PlayerHealth, Component)
    float hitPoints = 100;
    float maxHitPoints = 100;
    bool invulnerable = false;
    bool dead = false;

    void ApplyDamage(float amount, GameObject* attacker, bool melee);

private:
    void Die();
};

// A non-player character's hit points (the neighbour, enemies, friendly characters).
class CharacterDamage : public Component {
    SH_COMPONENT(CharacterDamage, Component)
    float hitPoints = 100;
    bool friendly = false;
    // Hidden (or replaced) when killed.
    Ref<GameObject> deadForm;

    void ApplyDamage(float amount, GameObject* attacker, bool fromPlayer);
    bool dead() const { return hitPoints <= 0; }

private:
    void Die();
};

// A hit location of a character: forwards damage with a multiplier; heads count head hits.
class BodyPart : public Component {
    SH_COMPONENT(BodyPart, Component)
    Ref<CharacterDamage> character;
    float damageMultiplier = 1;
    bool isHead = false;

    void ApplyDamage(float amount, GameObject* attacker, bool fromPlayer);
};

// Hurts the player every physics step it stays inside this trigger.
class DamageZone : public Component {
    SH_COMPONENT(DamageZone, Component)
    float damagePerSecond = 10;
    // The entering step counts as a step inside too.
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerStay(Collider* other) override;

private:
    void Hurt(Collider* other);
};

// Glass and the like: hit points used up by Damage; then hidden and replaced by a broken form.
class Breakable : public Component {
    SH_COMPONENT(Breakable, Component)
    float hitPoints = 10;
    Ref<GameObject> brokenForm;
    bool broken = false;

    void Damage(float amount);
};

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
