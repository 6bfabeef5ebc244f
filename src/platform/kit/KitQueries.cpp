/*
 * Answers the kit's common questions about physics, colliders and object hierarchies, and swaps
 * one object for another. The functions keep no state of their own; what has already been reported
 * lives in Reports, installed in the engine at first use.
 */
#include "platform/kit/KitQueries.h"

#include <cmath>
#include <memory>
#include <string>

namespace sh {

namespace kit {

PhysicsSystem* Physics(Engine& engine, const char* caller) {
    PhysicsSystem* physics = PhysicsSystem::Of(engine);
    if (!physics) {
        // The flag is shared by all callers in this engine, so only the first one to find physics
        // absent is named in the log.
        bool& reported = Reports::Of(engine).noPhysics;
        if (!reported) {
            reported = true;
            log::EngineError(std::string(caller) +
                             ": no physics installed; the kit cannot move or aim");
        }
    }
    return physics;
}

Reports& Reports::Of(Engine& engine) {
    if (Reports* existing = engine.Get<Reports>()) return *existing;
    return *engine.Install(std::make_shared<Reports>());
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
    // Returns the first accepted hit, so the result is the nearest only because RaycastAll's order
    // is relied on.
    for (const RaycastHit& hit : physics.RaycastAll(origin, direction, maxDistance, layerMask))
        if (hit.collider && accept(hit)) return hit;
    return std::nullopt;
}

void ReplaceWith(GameObject* object, GameObject* replacement) {
    if (!object) return;
    if (replacement && replacement != object) {
        // Must come before the hiding below, since a replacement left under the object would
        // vanish with it.
        if (IsUnder(replacement, object)) {
            Transform* above = object->parent() ? object->parent()->transform() : nullptr;
            replacement->transform()->SetParent(above, true);
        }
        replacement->SetActive(true);
    }
    object->SetActive(false);
}

}  // namespace kit

}  // namespace sh
