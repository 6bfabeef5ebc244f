// Hit points and what takes them: the player's health, characters and their body parts,
// damage zones and breakables.
#pragma once

#include "platform/core/Core.h"

namespace sh {

// The player's hit points. ApplyDamage is the one entry point for every kind of damage.
class PlayerHealth : public Component {
    SH_COMPONENT(PlayerHealth, Component)
    float hitPoints = 100;
    float maxHitPoints = 100;
    bool invulnerable = false;
    bool dead = false;
    // Where the last hit that cost hit points came from (its attacker's position) and when, in
    // the engine's scaled time: a HUD points the player at it. Never hit: lastHitAt < 0.
    Vec3 lastHitFrom{0, 0, 0};
    double lastHitAt = -1;

    void ApplyDamage(float amount, GameObject* attacker, bool melee);
    // A player given another go: full hit points and alive, so the neighbour goes after them
    // again. The input Die switched off is the caller's to give back.
    void Revive();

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
    // How far the breaking is heard (metres).
    float noiseRadius = 15;

    void Damage(float amount);
};

}  // namespace sh
