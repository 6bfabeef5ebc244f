/*
 * Applies damage to the player, characters and breakables, and answers the kit's queries about
 * physics, colliders and tagged objects. Zones and body parts work out an amount and pass it to
 * the component that owns the hit points, which rejects unusable amounts, subtracts the rest and
 * handles death at zero. Characters and breakables then leave the scene through kit::ReplaceWith,
 * while a dead player stays and loses input and movement. Game code hears of player damage, deaths
 * and head hits through the KitHooks callbacks.
 */
#include "platform/kit/Kit.h"

#include <cmath>
#include <string>

#include "platform/kit/KitQueries.h"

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
}

// Calling an empty std::function throws std::bad_function_call, so each use below tests the hook
// first. The hooks are static and outlive any one engine.
std::function<void()> KitHooks::playerDamaged;
std::function<void()> KitHooks::playerDied;
std::function<void(CharacterDamage&)> KitHooks::characterKilled;
std::function<void()> KitHooks::headHit;

void KitHooks::Reset() {
    playerDamaged = nullptr;
    playerDied = nullptr;
    characterKilled = nullptr;
    headHit = nullptr;
}

namespace {

// Damage amounts come from scene values and physics; anything else than a finite amount >= 0 is
// a fault of whoever dealt it, reported with the receiver's path.
bool UsableAmount(float amount, const Component& receiver) {
    // A NaN let through would stick in the hit points, since every later subtraction gives NaN
    // again and comparisons with 0 turn false. Zero passes and subtracts nothing.
    if (std::isfinite(amount) && amount >= 0) return true;
    log::EngineWarning(receiver.Path() + ": ignored damage of " + std::to_string(amount) +
                       " (expected a finite amount >= 0)");
    return false;
}

}  // namespace

// ---- player ---------------------------------------------------------------------------------

void PlayerHealth::ApplyDamage(float amount, GameObject* attacker, bool melee) {
    // The game ends its run on any damage at all, so it hears of every call before any rule of
    // the kit can swallow it.
    if (KitHooks::playerDamaged) KitHooks::playerDamaged();
    if (invulnerable || dead) return;
    if (!UsableAmount(amount, *this)) return;
    hitPoints -= amount;
    // With 30 points left, a hit of 45 gives -15, which is stored as 0 before Die runs, so the
    // playerDied hook reads 0.
    if (hitPoints <= 0) {
        hitPoints = 0;
        Die();
    }
}

void PlayerHealth::Die() {
    // Set before the hook runs: damage dealt from inside playerDied then stops at the dead check
    // instead of starting a second death.
    dead = true;
    log::Info("Die 玩家死亡");
    if (PlayerInput* input = kit::FindOnPlayer<PlayerInput>(gameObject())) input->SetEnabled(false);
    if (PlayerController* controller = kit::FindOnPlayer<PlayerController>(gameObject()))
        controller->Stop();
    if (KitHooks::playerDied) KitHooks::playerDied();
}

// ---- characters -----------------------------------------------------------------------------

void CharacterDamage::ApplyDamage(float amount, GameObject* attacker, bool fromPlayer) {
    // Hit points at or below 0 are the dead state here, so characterKilled fires once per death.
    // The value is not clamped: 10 points minus 25 stays at -15.
    if (hitPoints <= 0) return;
    if (!UsableAmount(amount, *this)) return;
    hitPoints -= amount;
    if (hitPoints > 0) return;
    if (KitHooks::characterKilled) KitHooks::characterKilled(*this);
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
    // The multiplier and the head count apply to the player's hits only: with a multiplier of 2.5,
    // a hit of 20 takes 50 from the player and 20 from anyone else.
    if (!fromPlayer) {
        target->ApplyDamage(amount, attacker, false);
        return;
    }
    target->ApplyDamage(amount * damageMultiplier, attacker, true);
    // A head hit counts even on a character that was already dead: the game scores the shot.
    if (isHead && KitHooks::headHit) KitHooks::headHit();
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
    // Turns the rate into one physics step's share: 10 per second at a step of 0.02 s takes 0.2
    // per call, or 10 over 50 steps.
    health->ApplyDamage(damagePerSecond * Time::fixedDeltaTime(), gameObject(), false);
}

void Breakable::Damage(float amount) {
    if (broken) return;
    if (!UsableAmount(amount, *this)) return;
    hitPoints -= amount;
    if (hitPoints > 0) return;
    broken = true;
    kit::ReplaceWith(gameObject(), brokenForm.Get());
}

// ---- shared queries -------------------------------------------------------------------------

bool PlayerInputEnabled(const GameObject* anyPartOfPlayer) {
    const PlayerInput* input = kit::FindOnPlayer<PlayerInput>(anyPartOfPlayer);
    // A player without a PlayerInput counts as enabled, and so does a null argument, because
    // FindOnPlayer returns null for both.
    return !input || input->enabled();
}

namespace kit {

PhysicsSystem* Physics(const char* caller) {
    Engine* engine = Engine::CurrentOrNull();
    PhysicsSystem* physics = engine ? PhysicsSystem::Of(*engine) : nullptr;
    if (!physics) {
        static Engine* reportedFor = nullptr;
        // Callers may ask every frame; remembering the last engine reported keeps the message from
        // repeating while that engine stays current.
        if (engine != reportedFor) {
            reportedFor = engine;
            log::EngineError(std::string(caller) +
                             ": no physics installed; the kit cannot move or aim");
        }
    }
    return physics;
}

bool IsSolidScenery(const Collider* collider) {
    if (!collider || collider->isTrigger) return false;
    const Rigidbody* body = collider->attachedRigidbody();
    return !body || body->isKinematic;
}

bool IsUnder(const GameObject* object, const GameObject* root) {
    for (const GameObject* o = object; o; o = o->parent())
        if (o == root) return true;
    return false;
}

std::optional<RaycastHit> FirstHit(PhysicsSystem& physics, const Vec3& origin,
                                   const Vec3& direction, float maxDistance, uint32_t layerMask,
                                   const HitFilter& accept) {
    if (maxDistance <= 0) return std::nullopt;
    for (const RaycastHit& hit : physics.RaycastAll(origin, direction, maxDistance, layerMask))
        if (hit.collider && accept(hit)) return hit;
    return std::nullopt;
}

namespace {
GameObject* FindTagUnder(GameObject* object, std::string_view tag) {
    // An inactive object ends the search of its whole branch; otherwise an object is tested before
    // its children.
    if (!object->activeInHierarchy()) return nullptr;
    if (object->CompareTag(tag)) return object;
    for (const auto& child : object->children())
        if (GameObject* found = FindTagUnder(child.get(), tag)) return found;
    return nullptr;
}
}  // namespace

GameObject* FindWithTag(std::string_view tag) {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    for (const auto& root : engine->roots())
        if (GameObject* found = FindTagUnder(root.get(), tag)) return found;
    return nullptr;
}

void ReplaceWith(GameObject* object, GameObject* replacement) {
    if (!object) return;
    if (replacement && replacement != object) {
        // Has to happen before the object is hidden. With room > crate > shards, replacing crate
        // by shards moves shards up under room; if crate is itself a root, shards gets a null
        // parent and becomes one too.
        if (IsUnder(replacement, object)) {
            Transform* above = object->parent() ? object->parent()->transform() : nullptr;
            replacement->transform()->SetParent(above, true);
        }
        replacement->SetActive(true);
    }
    object->SetActive(false);
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace kit

}  // namespace sh
