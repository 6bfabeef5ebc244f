// Hit points: the one entry point per receiver that every kind of damage goes through.
#include "platform/kit/Damage.h"

#include "platform/core/Numbers.h"
#include "platform/kit/KitHooks.h"
#include "platform/kit/KitQueries.h"
#include "platform/kit/Neighbour.h"
#include "platform/kit/PlayerController.h"

#include <cmath>
#include <string>

namespace sh {

SH_REFLECT(PlayerHealth, "PlayerHealth") {
    r.Field("hitPoints", &PlayerHealth::hitPoints);
    r.Field("maxHitPoints", &PlayerHealth::maxHitPoints);
    r.Field("invulnerable", &PlayerHealth::invulnerable);
    r.Field("dead", &PlayerHealth::dead);
}

SH_REFLECT(CharacterDamage, "CharacterDamage") {
    r.Field("hitPoints", &CharacterDamage::hitPoints);
    r.Field("friendly", &CharacterDamage::friendly);
    r.Field("deadForm", &CharacterDamage::deadForm);
}

SH_REFLECT(BodyPart, "BodyPart") {
    r.Field("character", &BodyPart::character);
    r.Field("damageMultiplier", &BodyPart::damageMultiplier);
    r.Field("isHead", &BodyPart::isHead);
}

SH_REFLECT(DamageZone, "DamageZone") {
    r.Field("damagePerSecond", &DamageZone::damagePerSecond);
}

SH_REFLECT(Breakable, "Breakable") {
    r.Field("hitPoints", &Breakable::hitPoints);
    r.Field("brokenForm", &Breakable::brokenForm);
    r.Field("broken", &Breakable::broken);
    r.Field("noiseRadius", &Breakable::noiseRadius);
}

namespace {

// Damage amounts come from scene values and physics; anything else than a finite amount >= 0 is
// a fault of whoever dealt it, reported with the receiver's path.
bool UsableAmount(float amount, const Component& receiver) {
    if (std::isfinite(amount) && amount >= 0) return true;
    log::EngineWarning(receiver.Path() + ": ignored damage of " + FixedText(amount) +
                       " (expected a finite amount >= 0)");
    return false;
}

}  // namespace

// ---- player ---------------------------------------------------------------------------------

void PlayerHealth::ApplyDamage(float amount, GameObject* attacker, bool melee) {
    // The game ends its run on any damage at all, so it hears of every call before any rule of
    // the kit can swallow it.
    if (auto& hook = KitHooks::Of(engine()).playerDamaged) hook();
    if (invulnerable || dead) return;
    if (!UsableAmount(amount, *this)) return;
    hitPoints -= amount;
    if (attacker) {
        lastHitFrom = attacker->transform()->position();
        lastHitAt = engine().clock().time;
    }
    if (hitPoints <= 0) {
        hitPoints = 0;
        Die();
    }
}

void PlayerHealth::Revive() {
    hitPoints = maxHitPoints;
    dead = false;
}

void PlayerHealth::Die() {
    dead = true;
    log::Info("Die 玩家死亡");
    if (PlayerInput* input = kit::FindOnPlayer<PlayerInput>(gameObject())) input->SetEnabled(false);
    if (PlayerController* controller = kit::FindOnPlayer<PlayerController>(gameObject()))
        controller->Stop();
    if (auto& hook = KitHooks::Of(engine()).playerDied) hook();
}

// ---- characters -----------------------------------------------------------------------------

void CharacterDamage::ApplyDamage(float amount, GameObject* attacker, bool fromPlayer) {
    if (hitPoints <= 0) return;
    if (!UsableAmount(amount, *this)) return;
    hitPoints -= amount;
    if (hitPoints > 0) return;
    if (auto& hook = KitHooks::Of(engine()).characterKilled) hook(*this);
    Die();
}

void CharacterDamage::Die() {
    // The hook may already have removed or hidden the character.
    if (!gameObject() || !gameObject()->activeSelf()) return;
    kit::ReplaceWith(gameObject(), deadForm.Get());
}

void BodyPart::ApplyDamage(float amount, GameObject* attacker, bool fromPlayer) {
    CharacterDamage* target = character.Get();
    if (!target) return;
    if (!fromPlayer) {
        target->ApplyDamage(amount, attacker, false);
        return;
    }
    target->ApplyDamage(amount * damageMultiplier, attacker, true);
    // A head hit counts even on a character that was already dead: the game scores the shot.
    if (!isHead) return;
    if (auto& hook = KitHooks::Of(engine()).headHit) hook();
}

// ---- hazards and props ----------------------------------------------------------------------

void DamageZone::OnTriggerEnter(Collider* other) {
    Hurt(other);
}

void DamageZone::OnTriggerStay(Collider* other) {
    Hurt(other);
}

void DamageZone::Hurt(Collider* other) {
    if (!other || !other->gameObject()) return;
    GameObject* root = other->gameObject()->root();
    PlayerHealth* health = root ? root->GetComponentInChildren<PlayerHealth>(true) : nullptr;
    if (!health) return;
    health->ApplyDamage(damagePerSecond * Time::fixedDeltaTime(engine()), gameObject(), false);
}

void Breakable::Damage(float amount) {
    if (broken) return;
    if (!UsableAmount(amount, *this)) return;
    hitPoints -= amount;
    if (hitPoints > 0) return;
    broken = true;
    const Vec3 where = transform()->position();
    kit::ReplaceWith(gameObject(), brokenForm.Get());
    Neighbour::MakeNoise(engine(), where, noiseRadius);
}

}  // namespace sh
