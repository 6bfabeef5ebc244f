// Private to the physics room: the records behind PhysicsWorld's ids and the Bullet objects they
// own, shared by the world's sources (bodies, motion, events, queries). Data first, then the
// operations each source provides.
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sh::physics_internal {

inline btVector3 ToBt(glm::vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(glm::quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

std::string Str(glm::vec3 v);
// Bad input is logged and replaced by a harmless value so the caller never has to handle a
// half-made body.
glm::quat CleanRotation(glm::quat q, const std::string& where);
glm::vec3 CleanVector(glm::vec3 v, const std::string& where, const char* what);
const char* KindName(BodyKind kind);

// The dispatcher's manifold list also holds the speculative manifolds made for swept bodies;
// they describe where a body is about to be, not what it touches, so the event pass skips them.
class SimulationWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    const btAlignedObjectArray<btPersistentManifold*>& PredictiveManifolds() const {
        return m_predictiveManifolds;
    }
};

// Bullet objects carry a pointer back to our records; the index says which kind it is.
inline constexpr int kBodyObjectTag = 1;
inline constexpr int kColliderObjectTag = 2;

inline constexpr float kDefaultBoxMargin = 0.04f;

}  // namespace sh::physics_internal

namespace sh {

struct PhysicsWorld::Impl {
    struct Body;

    struct Collider {
        ColliderId id = kNoCollider;
        Body* body = nullptr;
        ShapeKind kind = ShapeKind::Box;
        bool trigger = false;
        bool enabled = true;
        btTransform local = btTransform::getIdentity();
        float innerRadius = 0.0f;  // the largest sphere around the centre that fits inside
        std::unique_ptr<btCollisionShape> shape;
        // Mesh data the mesh shape reads from.
        std::vector<btScalar> meshVertices;
        std::vector<int> meshIndices;
        std::unique_ptr<btTriangleIndexVertexArray> meshArray;
        // Triggers and meshes are collision objects of their own that follow the body; the other
        // colliders make up the body's rigid shape.
        std::unique_ptr<btCollisionObject> object;
        bool inWorld = false;

        bool OwnObject() const { return object != nullptr; }
    };

    struct Body {
        BodyId id = kNoBody;
        std::uint64_t user = 0;
        std::uint32_t layer = kDefaultLayer;
        BodyKind kind = BodyKind::Static;
        float mass = 1.0f;
        bool enabled = true;
        bool gravity = true;
        bool freezeRotation = false;
        bool ccd = true;
        bool canSleep = true;
        bool inWorld = false;
        std::unique_ptr<btRigidBody> rb;
        std::unique_ptr<btCompoundShape> compound;
        // A body with one solid collider keeps the rigid body on that collider's centre, so the
        // sweep sphere and the inertia sit where the shape is; rb transform = pose * comLocal.
        btTransform comLocal = btTransform::getIdentity();
        btTransform comInverse = btTransform::getIdentity();
        std::vector<std::unique_ptr<Collider>> colliders;
        std::vector<Collider*> solid;  // in compound child order
        bool hasOwnObjects = false;
        // The velocity events report: from before the step, or, for a body whose sweep braked
        // it ahead of a contact, from before that braking step.
        btVector3 eventVelocity{0, 0, 0};
        bool swept = false;  // had a speculative contact in the last step
        bool held = false;   // eventVelocity kept over from an earlier step

        bool HasSolid() const { return !solid.empty(); }
        btTransform Pose() const { return rb->getWorldTransform() * comInverse; }
    };

    // A touching pair, keyed by (smaller collider id, larger collider id).
    struct Pair {
        std::uint64_t key = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        float distance = 0.0f;
        btVector3 point{0, 0, 0};
        btVector3 normal{0, 0, 0};  // from b towards a
        bool Trigger() const { return a->trigger || b->trigger; }
    };

    // One side of a Bullet contact or hit, as our records.
    struct Side {
        Collider* collider = nullptr;
        Body* body = nullptr;
    };

    struct ObjectInfo {
        Body* body = nullptr;
        bool trigger = false;
    };

    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->PairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                     static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    // ---- data -------------------------------------------------------------------------------

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    physics_internal::SimulationWorld world;
    PairFilter filter;
    btEmptyShape emptyShape;
    btVector3 gravity;
    LayerMatrix matrix;

    std::unordered_map<BodyId, std::unique_ptr<Body>> bodies;
    std::unordered_map<ColliderId, Collider*> colliders;
    BodyId nextBody = 1;
    ColliderId nextCollider = 1;

    std::vector<Pair> touching;  // sorted by key, as of the last event pass
    std::vector<Pair> current;
    std::vector<ContactEvent> events;
    std::vector<ContactEvent> pendingExits;

    // ---- bodies (WorldBodies.cpp) -----------------------------------------------------------

    explicit Impl(glm::vec3 gravity);
    ~Impl();

    Body* FindBody(BodyId id, const char* where) const;
    Collider* FindCollider(ColliderId id, const char* where) const;
    static std::string Name(const Body& b);
    // Which collider of ours a Bullet object (and compound child) stands for.
    static Side Resolve(const btCollisionObject* obj, int childIndex);
    static ObjectInfo Describe(const btCollisionObject* obj);

    std::unique_ptr<Collider> BuildCollider(Body& body, const ShapeDesc& d,
                                            const std::string& where);
    // Rebuilds the rigid shape from the enabled solid colliders, keeping the body's pose.
    void RebuildSolid(Body& b);
    void UpdateMass(Body& b);
    void UpdateCcd(Body& b);
    void ApplyGravity(Body& b);
    void ApplyActivation(Body& b);

    void AddOwnObject(Body& b, Collider& c);
    void RemoveOwnObject(Collider& c);
    void AddToWorld(Body& b);
    void RemoveFromWorld(Body& b);
    void RefreshProxies(Body& b);
    // Moves the body's trigger and mesh objects to where the body is now.
    void SyncOwnObjects(Body& b);
    void SetPoseInternal(Body& b, const btTransform& pose, bool teleport);

    // ---- events (WorldEvents.cpp) -----------------------------------------------------------

    bool PairAllowed(const btCollisionObject* o0, const btCollisionObject* o1) const;
    // Exits for the touching pairs of a body or collider that is leaving; they wait for the next
    // step's list.
    void QueueExitsForBody(const Body& b);
    void QueueExitsForCollider(const Collider& c);

    // ---- queries (WorldQueries.cpp) ---------------------------------------------------------

    bool Queryable(const btCollisionObject* obj, std::uint32_t mask, bool hitTriggers) const;

    // ---- event pass internals (WorldEvents.cpp) ---------------------------------------------

    btVector3 EventVelocity(const Body& b) const;
    ContactEvent MakeEvent(ContactEventKind kind, const Pair& p, bool withContact) const;
    static ContactEventKind ExitKind(const Pair& p);
    // Exits for every touching pair the predicate picks.
    template <typename Pred>
    void QueueExits(Pred involves);
    void ForgetTriggerContacts();
    void ComputeEvents();
};

}  // namespace sh
