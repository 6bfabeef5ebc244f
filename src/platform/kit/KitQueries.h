// The kit's shared world questions: the physics of an engine, which colliders stand in
// a walking body's way, filtered ray casts, and finding the parts of the player.
#pragma once

#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

#include <functional>
#include <optional>
#include <string_view>

namespace sh::kit {

// The engine's physics; null (reported once per engine) when none is installed.
PhysicsSystem* Physics(Engine& engine, const char* caller);

// What the kit has already warned about in one engine (an engine service): a fault met every
// frame is reported once, not once a frame.
struct Reports {
    static Reports& Of(Engine& engine);
    bool noPhysics = false;
    // The last weapon reported for aiming without a camera, and the last camera control
    // reported for looking without a player.
    Handle aimWithoutCamera;
    Handle lookWithoutPlayer;
};

// Level geometry a walking body cannot pass: a solid collider not moved by the simulation
// (no Rigidbody, or a kinematic one).
bool IsSolidScenery(const Collider* collider);

// Whether `object` is `root` or lies under it.
bool IsUnder(const GameObject* object, const GameObject* root);

using HitFilter = std::function<bool(const RaycastHit&)>;

// The nearest hit the filter accepts.
std::optional<RaycastHit> FirstHit(PhysicsSystem& physics, const Vec3& origin,
                                   const Vec3& direction, float maxDistance, uint32_t layerMask,
                                   const HitFilter& accept);

// A component of the player's: on this object, else anywhere under its root.
template <class T>
T* FindOnPlayer(const GameObject* anyPart) {
    if (!anyPart) return nullptr;
    if (T* own = anyPart->GetComponent<T>()) return own;
    GameObject* root = const_cast<GameObject*>(anyPart)->root();
    return root ? root->GetComponentInChildren<T>(true) : nullptr;
}

// A component on this object or the nearest ancestor carrying one.
template <class T>
T* FindUpwards(GameObject* object) {
    for (GameObject* o = object; o; o = o->parent())
        if (T* c = o->GetComponent<T>()) return c;
    return nullptr;
}

// Hides `object`; `replacement` (if any) is shown in its place, lifted out of the object's
// hierarchy first when it lives inside it so that hiding the one does not hide the other.
void ReplaceWith(GameObject* object, GameObject* replacement);

}  // namespace sh::kit
