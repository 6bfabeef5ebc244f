// The rigid body world of one scene: bodies with box, sphere, capsule and mesh colliders, a
// 32-layer collision matrix, trigger and collision events computed after every step, ray casts
// and overlap queries. It knows nothing of scene objects; callers hold ids and a user id each.
//
// Events. Step(dt) runs exactly one simulation step of dt and returns that step's events:
//   1. exits owed by removals since the previous step (DestroyBody, RemoveCollider,
//      SetColliderEnabled(false), SetBodyEnabled(false)), in the order the removals were made;
//   2. then the step's own events, sorted by (colliderA, colliderB), at most one per pair.
// A pair is considered only when the layer matrix lets the two bodies' layers collide, the
// colliders belong to different bodies, and
//   - for two solid colliders: at least one body is dynamic and both layers have solid
//     contacts (collision enter/exit);
//   - for a pair with a trigger: the bodies are not both static (trigger enter/stay/exit).
// "Touching" means a contact point no further apart than kContactSlop, found at the poses the
// bodies had when the step began (so a MoveKinematic before Step shows in that Step's events).
// After a removal no later step names the removed collider or body.
//
// Colliders: triggers and triangle meshes are collision objects of their own that follow their
// body; boxes, spheres and capsules form the body's rigid shape. A mesh on a kinematic body acts
// as fixed geometry at each step's pose. Only bodies with a single solid collider sweep (CCD).
#pragma once

#include "platform/physics/LayerMatrix.h"
#include "platform/physics/PhysicsTypes.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class btDiscreteDynamicsWorld;

namespace sh {

// Contact points up to this far apart still count as touching (metres).
inline constexpr float kContactSlop = 0.001f;
// Rays longer than this are shortened to it; float precision is gone well before.
inline constexpr float kMaxRayDistance = 10000.0f;

class PhysicsWorld {
public:
    explicit PhysicsWorld(glm::vec3 gravity = glm::vec3(0.0f, -9.81f, 0.0f));
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Bodies and colliders. Invalid shapes in a desc are logged and left out; the body is still
    // made. Colliders(body) lists the accepted ones in desc order.
    BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId body);
    bool HasBody(BodyId body) const;
    ColliderId AddCollider(BodyId body, const ShapeDesc& shape);  // kNoCollider when rejected
    void RemoveCollider(ColliderId collider);
    bool HasCollider(ColliderId collider) const;
    std::vector<ColliderId> Colliders(BodyId body) const;
    BodyId ColliderBody(ColliderId collider) const;
    void SetColliderEnabled(ColliderId collider, bool enabled);
    bool ColliderEnabled(ColliderId collider) const;
    // A disabled body leaves the world (no contacts, no queries) but keeps its state.
    void SetBodyEnabled(BodyId body, bool enabled);
    bool BodyEnabled(BodyId body) const;
    std::uint64_t UserId(BodyId body) const;

    // Placement. SetPose teleports (no velocity is derived from the jump); MoveKinematic moves a
    // kinematic body so that it sweeps dynamic bodies along during the next step.
    glm::vec3 Position(BodyId body) const;
    glm::quat Rotation(BodyId body) const;
    void SetPose(BodyId body, glm::vec3 position, glm::quat rotation);
    void SetPosition(BodyId body, glm::vec3 position);
    void SetRotation(BodyId body, glm::quat rotation);
    void MoveKinematic(BodyId body, glm::vec3 position, glm::quat rotation);

    // Motion of dynamic bodies (kinematic and static bodies ignore the setters). The velocity is
    // the one of the body's centre. Forces last for the next step only.
    glm::vec3 LinearVelocity(BodyId body) const;
    void SetLinearVelocity(BodyId body, glm::vec3 velocity);
    glm::vec3 AngularVelocity(BodyId body) const;
    void SetAngularVelocity(BodyId body, glm::vec3 velocity);
    void AddImpulse(BodyId body, glm::vec3 impulse);  // wakes the body
    void AddForce(BodyId body, glm::vec3 force);      // wakes the body
    void SetMass(BodyId body, float mass);
    float Mass(BodyId body) const;

    // Per-body switches.
    BodyKind Kind(BodyId body) const;
    // Switches a dynamic body to kinematic and back; static bodies stay static (logged).
    void SetKinematic(BodyId body, bool kinematic);
    void SetGravityEnabled(BodyId body, bool enabled);
    bool GravityEnabled(BodyId body) const;
    void SetFreezeRotation(BodyId body, bool frozen);
    bool FreezeRotation(BodyId body) const;
    void SetContinuousCollision(BodyId body, bool enabled);
    bool ContinuousCollision(BodyId body) const;  // whether sweeping is active right now
    bool IsSleeping(BodyId body) const;           // false for static and kinematic bodies
    void WakeUp(BodyId body);
    void SetLayer(BodyId body, std::uint32_t layer);  // takes effect for the very next query/step
    std::uint32_t Layer(BodyId body) const;

    // Layers.
    const LayerMatrix& Layers() const;
    void SetLayerMatrix(const LayerMatrix& matrix);
    void SetLayersCollide(std::uint32_t a, std::uint32_t b, bool collides);

    glm::vec3 Gravity() const;
    void SetGravity(glm::vec3 gravity);

    // One step of exactly dt. dt == 0 does nothing (no simulation, no events; owed exits wait
    // for the next real step); a negative or non-finite dt is logged and does nothing. The
    // returned list stays valid until the next Step.
    const std::vector<ContactEvent>& Step(float dt);
    const std::vector<ContactEvent>& Events() const;  // the last Step's list

    // Queries. direction need not be unit length; maxDistance is clamped to kMaxRayDistance.
    std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  std::uint32_t layerMask = kDefaultRaycastMask,
                                  bool hitTriggers = false) const;
    // One hit per collider (its nearest), nearest first.
    std::vector<RayHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                   std::uint32_t layerMask = kDefaultRaycastMask,
                                   bool hitTriggers = false) const;
    // Colliders touching the sphere, by collider id.
    std::vector<OverlapHit> OverlapSphere(glm::vec3 center, float radius,
                                          std::uint32_t layerMask = kAllLayersMask,
                                          bool hitTriggers = false) const;

    std::size_t BodyCount() const;
    // The underlying simulation, for benchmarks and debug drawing only: stepping it directly
    // skips the event pass and leaves the triggers of dynamic bodies behind.
    btDiscreteDynamicsWorld& Native();

private:
    std::vector<RayHit> CastRay(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                std::uint32_t layerMask, bool hitTriggers, bool all) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sh
