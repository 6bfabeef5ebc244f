// Scene components over the physics world: rigid bodies and colliders on scene objects, the
// contact callbacks they raise, and ray casts. The world steps once per engine physics step.
#pragma once

#include "platform/core/Core.h"
#include "platform/physics/PhysicsWorld.h"

#include <optional>
#include <vector>

namespace sh {

class Collider;
class Rigidbody;

// What a component's OnCollisionEnter/Exit receives: the other side of the contact.
//
// Handlers run after the step that found the contact, so a Rigidbody's velocity() read there is
// what the solver left once it had resolved the contact (for a thrown item stopped by a pane,
// a fraction of a unit per second, whatever the throw). The speed of the impact itself is
// relativeVelocity: each dynamic body counts with its velocity from before the step (for a
// fast swept body, from before its sweep braked it ahead of the contact).
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other body's Rigidbody, if it has one
    GameObject* gameObject = nullptr;  // the other collider's object
    Vec3 relativeVelocity{0, 0, 0};    // this body's velocity minus the other's, at the impact
    bool hasContact = false;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Component {
    SH_COMPONENT(Rigidbody, Component)

    float mass = 1;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    // Continuous collision for small fast bodies (thrown items).
    bool continuous = true;
    float drag = 0;
    float angularDrag = 0.05f;

    // The velocity now; in a collision handler, after the solver (see Collision).
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void SetUseGravity(bool on);
    void SetKinematic(bool on);
    void SetFreezeRotation(bool on);
    bool IsSleeping() const;
    // Moves a kinematic body so it sweeps dynamic bodies along during the next step.
    void MovePosition(const Vec3& position);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

class Collider : public Component {
    SH_COMPONENT(Collider, Component)

    bool isTrigger = false;
    Vec3 center{0, 0, 0};
    float friction = 0.5f;
    float bounciness = 0;

    // The enabled Rigidbody this collider moves with (on its object or an ancestor), if any.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The shape in the object's local space, scaled by the object's world scale.
    virtual ShapeDesc Shape() const = 0;
};

class BoxCollider : public Collider {
    SH_COMPONENT(BoxCollider, Collider)
    Vec3 size{1, 1, 1};
    ShapeDesc Shape() const override;
};

class SphereCollider : public Collider {
    SH_COMPONENT(SphereCollider, Collider)
    float radius = 0.5f;
    ShapeDesc Shape() const override;
};

class CapsuleCollider : public Collider {
    SH_COMPONENT(CapsuleCollider, Collider)
    float radius = 0.5f;
    float height = 2;  // tip to tip along the local Y axis
    ShapeDesc Shape() const override;
};

// Static level geometry as triangles (three indices per triangle).
class MeshCollider : public Collider {
    SH_COMPONENT(MeshCollider, Collider)
    std::vector<Vec3> vertices;
    std::vector<int32_t> indices;
    ShapeDesc Shape() const override;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
};

// The scene's physics: owns the world, keeps bodies in step with their objects and delivers
// contacts to components after each step. Installed once per engine.
class PhysicsScene;

class PhysicsSystem final : public EngineSystem {
public:
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;

    static PhysicsSystem& Install(Engine& engine);
    // Null when the engine has no physics installed.
    static PhysicsSystem* Of(Engine& engine);

    PhysicsWorld& world();
    PhysicsScene& scene() { return *scene_; }
    void OnPhysicsStep(Engine& engine, float dt) override;

    std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = kMaxRayDistance,
                                      uint32_t layerMask = kDefaultRaycastMask,
                                      bool hitTriggers = false);
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = kMaxRayDistance,
                                       uint32_t layerMask = kDefaultRaycastMask,
                                       bool hitTriggers = false);
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                         uint32_t layerMask = kAllLayersMask,
                                         bool hitTriggers = false);
    // Queries see the poses of the frame's first query. Game code that moved colliders since
    // and asks about them in the same frame (a door's leaf turned by its clip) brings the
    // world up to date first.
    void SyncTransforms();

private:
    void Dispatch(const ContactEvent& e);

    Engine& engine_;
    std::unique_ptr<PhysicsScene> scene_;
};

}  // namespace sh
