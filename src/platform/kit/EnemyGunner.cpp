// The enemy's round: look for the player along a clear line, face them, take aim, fire.
#include "platform/kit/EnemyGunner.h"

#include "platform/kit/Damage.h"
#include "platform/kit/KitQueries.h"

#include <cmath>

namespace sh {

namespace {
constexpr float kFacingDegrees = 10;
}

SH_REFLECT(EnemyGunner, "EnemyGunner") {
    r.Field("gun", &EnemyGunner::gun);
    r.Field("player", &EnemyGunner::player);
    r.Field("viewDistance", &EnemyGunner::viewDistance);
    r.Field("eyeHeight", &EnemyGunner::eyeHeight);
    r.Field("reactionSeconds", &EnemyGunner::reactionSeconds);
    r.Field("turnSpeed", &EnemyGunner::turnSpeed);
    r.Field("holdFire", &EnemyGunner::holdFire);
}

void EnemyGunner::Start() {
    if (!player) player = engine().FindObjectOfType<PlayerController>(true);
    if (!gun) log::EngineWarning(Path() + ": no gun; it can only watch");
}

void EnemyGunner::OnEnable() {
    // A wave that opens later starts from a fresh look, not from what it saw before.
    seesPlayer_ = false;
    inSightFor_ = 0;
}

bool EnemyGunner::Sees(PlayerController& target, Vec3& aimPoint) const {
    const PlayerHealth* health = kit::FindOnPlayer<PlayerHealth>(target.gameObject());
    if (health && health->dead) return false;
    PhysicsSystem* physics = kit::Physics(engine(), "EnemyGunner");
    if (!physics) return false;
    const Vec3 eye = transform()->position() + Vec3(0, eyeHeight, 0);
    const Vec3 feet = target.transform()->position();
    // The chest first, then the head over a low wall.
    const Vec3 points[] = {feet + Vec3(0, target.capsuleHeight * 0.55f, 0),
                           feet + Vec3(0, target.capsuleHeight * 0.85f, 0)};
    // Its fellows of the same group do not block its view: its shots pass them too.
    const GameObject* self = gameObject()->root();
    const GameObject* them = target.gameObject()->root();
    for (const Vec3& point : points) {
        const Vec3 line = point - eye;
        const float length = glm::length(line);
        if (length > viewDistance || length < 1e-3f) continue;
        auto hit =
            kit::FirstHit(*physics, eye, line, length + 0.5f, kDefaultRaycastMask,
                          [&](const RaycastHit& h) { return !kit::IsUnder(h.gameObject(), self); });
        if (hit && kit::IsUnder(hit->gameObject(), them)) {
            aimPoint = point;
            return true;
        }
    }
    return false;
}

float EnemyGunner::TurnTowards(const Vec3& direction, float dt) {
    Vec3 flat(direction.x, 0, direction.z);
    if (glm::length(flat) < 1e-4f) return 0;
    const float want = glm::degrees(std::atan2(flat.x, flat.z));
    Vec3 euler = transform()->eulerAngles();
    float delta = std::remainder(want - euler.y, 360.f);
    const float step = turnSpeed * dt;
    const float turn = std::fabs(delta) <= step ? delta : std::copysign(step, delta);
    euler.y += turn;
    transform()->SetRotation(FromEuler(Vec3(0, euler.y, 0)));
    return std::fabs(delta - turn);
}

void EnemyGunner::FixedUpdate() {
    PlayerController* target = player.Get();
    const CharacterDamage* self = GetComponent<CharacterDamage>();
    if (!target || (self && self->dead())) return;
    const float dt = Time::fixedDeltaTime(engine());
    Vec3 aimPoint;
    seesPlayer_ = Sees(*target, aimPoint);
    if (!seesPlayer_) {
        inSightFor_ = 0;
        return;
    }
    const float offAim = TurnTowards(aimPoint - transform()->position(), dt);
    inSightFor_ += dt;
    Gun* weapon = gun.Get();
    // It shoots where it faces: not over its shoulder while it is still turning.
    if (holdFire || !weapon || inSightFor_ < reactionSeconds || offAim > kFacingDegrees) return;
    if (Transform* muzzle = weapon->muzzle.Get()) {
        const Vec3 from = muzzle->position();
        if (glm::length(aimPoint - from) > 1e-3f)
            muzzle->SetRotation(LookRotation(aimPoint - from));
    }
    weapon->Fire();
}

}  // namespace sh
