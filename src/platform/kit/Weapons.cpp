// The player's weapons: a hitscan gun, a short-reach melee weapon and the inventory that switches
// between them and fires on the left mouse button.
#include "platform/kit/Weapons.h"

#include "platform/kit/Damage.h"
#include "platform/kit/KitQueries.h"
#include "platform/kit/PlayerController.h"

#include <string>

namespace sh {

SH_REFLECT(Gun, "Gun") {
    r.Field("gunID", &Gun::gunID);
    r.Field("damage", &Gun::damage);
    r.Field("range", &Gun::range);
    r.Field("secondsPerShot", &Gun::secondsPerShot);
    r.Field("muzzle", &Gun::muzzle);
    r.Field("impactImpulse", &Gun::impactImpulse);
}

SH_REFLECT(MeleeWeapon, "MeleeWeapon") {
    r.Field("damage", &MeleeWeapon::damage);
    r.Field("reach", &MeleeWeapon::reach);
    r.Field("secondsPerSwing", &MeleeWeapon::secondsPerSwing);
    r.Field("origin", &MeleeWeapon::origin);
}

SH_REFLECT(WeaponInventory, "WeaponInventory") {
    r.Field("firstWeapon", &WeaponInventory::firstWeapon);
    r.Field("weapons", &WeaponInventory::weapons);
    r.Field("current", &WeaponInventory::current);
}

namespace {

// Where a weapon aims from: its own transform when given, else the player's view.
Transform* AimFrom(sh::Engine& engine, Transform* given, const Component& weapon) {
    if (given) return given;
    if (GameObject* camera = engine.FindActiveWithTag("MainCamera")) return camera->transform();
    Handle& reported = kit::Reports::Of(engine).aimWithoutCamera;
    if (!(reported == weapon.GetHandle())) {
        reported = weapon.GetHandle();
        log::EngineWarning(
            weapon.Path() +
            ": no aim transform and no object tagged MainCamera; it aims along its own forward");
    }
    return weapon.transform();
}

// Nobody shoots themself, whatever part of their rig the ray starts in; the player's shots also
// pass through the whole player, an enemy's stop at the player it aims at.
bool NotTheShooter(const RaycastHit& hit, const GameObject* weaponRoot, const GameObject* aimRoot,
                   bool byPlayer) {
    const GameObject* object = hit.gameObject();
    if (!object) return false;
    GameObject* root = const_cast<GameObject*>(object)->root();
    if (root == weaponRoot || root == aimRoot) return false;
    return !byPlayer || !root->GetComponentInChildren<PlayerController>(true);
}

bool HeldByPlayer(GameObject* weaponRoot) {
    return weaponRoot && weaponRoot->GetComponentInChildren<PlayerController>(true);
}

// Deals a blow to what a ray met: the player's shots to a hit location, a character or a
// breakable; anyone else's only to the player.
void Strike(const RaycastHit& hit, float damage, GameObject* attacker, const Vec3& direction,
            float impulse, bool byPlayer) {
    GameObject* object = hit.gameObject();
    if (!byPlayer) {
        if (PlayerHealth* health = kit::FindUpwards<PlayerHealth>(object))
            health->ApplyDamage(damage, attacker, false);
        return;
    }
    if (BodyPart* part = object->GetComponent<BodyPart>()) {
        part->ApplyDamage(damage, attacker, true);
    } else if (CharacterDamage* character = kit::FindUpwards<CharacterDamage>(object)) {
        character->ApplyDamage(damage, attacker, true);
    } else if (Breakable* breakable = kit::FindUpwards<Breakable>(object)) {
        breakable->Damage(damage);
    }
    if (impulse > 0 && hit.collider) {
        Rigidbody* body = hit.collider->attachedRigidbody();
        if (body && !body->isKinematic)
            body->AddForce(glm::normalize(direction) * impulse, ForceMode::Impulse);
    }
}

bool Ready(sh::Engine& engine, double& next, float interval) {
    const double now = Time::time(engine);
    if (now < next) return false;
    next = now + std::max(0.f, interval);
    return true;
}

}  // namespace

bool Gun::Fire() {
    if (!Ready(engine(), nextShot_, secondsPerShot)) return false;
    PhysicsSystem* physics = kit::Physics(engine(), "Gun");
    if (!physics) return true;
    Transform* aim = AimFrom(engine(), muzzle.Get(), *this);
    const Vec3 from = aim->position();
    const Vec3 dir = aim->forward();
    GameObject* shooter = gameObject()->root();
    GameObject* aimRoot = aim->gameObject()->root();
    const bool byPlayer = HeldByPlayer(shooter);
    auto hit = kit::FirstHit(
        *physics, from, dir, range, kDefaultRaycastMask,
        [&](const RaycastHit& h) { return NotTheShooter(h, shooter, aimRoot, byPlayer); });
    if (hit) Strike(*hit, damage, shooter, dir, impactImpulse, byPlayer);
    return true;
}

bool MeleeWeapon::Swing() {
    if (!Ready(engine(), nextSwing_, secondsPerSwing)) return false;
    PhysicsSystem* physics = kit::Physics(engine(), "MeleeWeapon");
    if (!physics) return true;
    Transform* aim = AimFrom(engine(), origin.Get(), *this);
    const Vec3 from = aim->position();
    const Vec3 dir = aim->forward();
    GameObject* shooter = gameObject()->root();
    GameObject* aimRoot = aim->gameObject()->root();
    const bool byPlayer = HeldByPlayer(shooter);
    auto accept = [&](const RaycastHit& h) { return NotTheShooter(h, shooter, aimRoot, byPlayer); };
    if (auto hit = kit::FirstHit(*physics, from, dir, reach, kDefaultRaycastMask, accept)) {
        Strike(*hit, damage, shooter, dir, 0, byPlayer);
        return true;
    }
    // A blow that misses the exact line still lands on what fills the space in front.
    const Vec3 centre = from + dir * (reach * 0.5f);
    for (Collider* c : physics->OverlapSphere(centre, reach * 0.5f)) {
        RaycastHit near;
        near.collider = c;
        near.point = c->transform()->position();
        if (!accept(near)) continue;
        GameObject* o = c->gameObject();
        if (o->GetComponent<BodyPart>() || kit::FindUpwards<CharacterDamage>(o) ||
            kit::FindUpwards<Breakable>(o)) {
            Strike(near, damage, shooter, dir, 0, byPlayer);
            break;
        }
    }
    return true;
}

void WeaponInventory::Start() {
    if (weapons.empty()) {
        log::EngineWarning(Path() + ": no weapons");
        return;
    }
    // An unknown firstWeapon logs its warning in SelectGun and then falls back to the first slot.
    if (!SelectGun(firstWeapon)) SelectSlot(0);
}

void WeaponInventory::Update() {
    if (!PlayerInputEnabled(gameObject())) return;
    const Input& input = engine().input();
    for (int n = 1; n <= 9; ++n)
        if (input.GetKeyDown(KeyCode(int(KeyCode::Alpha0) + n))) SelectSlot(n - 1);
    // A press on the HUD never reaches the game's keys (the input router gives it to the UI),
    // so whatever holds the trigger is a shot.
    if (input.GetAction(InputAction::Throw)) Attack();
}

bool WeaponInventory::SelectSlot(int32_t index) {
    // Checked before anything is hidden, so a bad index or an empty reference leaves the present
    // weapon in hand.
    if (index < 0 || size_t(index) >= weapons.size() || !weapons[size_t(index)]) return false;
    for (size_t i = 0; i < weapons.size(); ++i)
        if (GameObject* w = weapons[i].Get()) w->SetActive(int32_t(i) == index);
    current = index;
    return true;
}

bool WeaponInventory::SelectGun(int32_t gunID) {
    // Gun IDs are tried before list places. With guns 1 and 5 followed by a melee weapon, 5
    // selects slot 1, while 2 matches no gun and selects the melee weapon in slot 2.
    for (size_t i = 0; i < weapons.size(); ++i) {
        const GameObject* w = weapons[i].Get();
        const Gun* gun = w ? w->GetComponent<Gun>() : nullptr;
        if (gun && gun->gunID == gunID) return SelectSlot(int32_t(i));
    }
    // Melee weapons have no gun ID; the shop's number is their place in the list.
    if (gunID >= 0 && size_t(gunID) < weapons.size()) {
        const GameObject* w = weapons[size_t(gunID)].Get();
        if (w && w->GetComponent<MeleeWeapon>()) return SelectSlot(gunID);
    }
    log::EngineWarning(Path() + ": no weapon with gun ID " + std::to_string(gunID));
    return false;
}

GameObject* WeaponInventory::currentWeapon() const {
    // The default of -1 means nothing is selected yet, and current is a public field, so both ends
    // of the range are checked.
    if (current < 0 || size_t(current) >= weapons.size()) return nullptr;
    return weapons[size_t(current)].Get();
}

bool WeaponInventory::Attack() {
    // A switched-off inventory is a player who carries no weapons, whoever pulls the trigger.
    if (!enabled()) return false;
    GameObject* weapon = currentWeapon();
    if (!weapon || !weapon->activeInHierarchy()) return false;
    if (Gun* gun = weapon->GetComponent<Gun>()) return gun->Fire();
    if (MeleeWeapon* melee = weapon->GetComponent<MeleeWeapon>()) return melee->Swing();
    return false;
}

}  // namespace sh
