/*
 * Simulates rigid bodies on top of Bullet and gives callers integer ids, contact events and query
 * results instead of pointers. Creating or editing a body builds collider shapes, folds the solid
 * ones into a single rigid shape, and gives triggers and triangle meshes collision objects of
 * their own that follow the body. A step runs Bullet once, moves those followers, then compares
 * the pairs touching now with those touching before to produce enter, stay and exit events.
 * Removing or disabling something first turns its touching pairs into exits for the next step,
 * because the pair list holds raw collider pointers. Ray and sphere queries search the same Bullet
 * world and find the records through tagged user pointers.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Log.h"

namespace sh {

namespace {

btVector3 ToBt(glm::vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
// Bullet's constructor takes x, y, z, w while glm's takes w first, so the component order has to
// change in both directions; passing them straight through would still compile and give a wrong
// rotation.
btQuaternion ToBt(glm::quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

bool Finite(float f) {
    return std::isfinite(f);
}
bool Finite(glm::vec3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}
bool Finite(glm::quat q) {
    return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w);
}

std::string Str(glm::vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

// Bad input is logged and replaced by a harmless value so the caller never has to handle a
// half-made body.
glm::quat CleanRotation(glm::quat q, const std::string& where) {
    // Dividing by the length accepts any usable quaternion: (w 2, x 0, y 0, z 0) has length 2 and
    // becomes identity. Near-zero lengths are turned away first, since the division would blow up.
    float len = glm::length(q);
    if (!Finite(q) || len < 1e-6f) {
        log::EngineError(where + ": rotation is not a valid quaternion; using identity");
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    return q / len;
}

// One bad component discards the whole vector: (1, NaN, 3) becomes (0, 0, 0), not (1, 0, 3).
glm::vec3 CleanVector(glm::vec3 v, const std::string& where, const char* what) {
    if (!Finite(v)) {
        log::EngineError(where + ": " + what + " " + Str(v) + " is not finite; using zero");
        return glm::vec3(0.0f);
    }
    return v;
}

const char* KindName(BodyKind kind) {
    switch (kind) {
        case BodyKind::Static:
            return "static";
        case BodyKind::Dynamic:
            return "dynamic";
        case BodyKind::Kinematic:
            return "kinematic";
    }
    // Reached when the value matches no enumerator, for example after a cast from an integer.
    return "?";
}

// The dispatcher's manifold list also holds the speculative manifolds made for swept bodies;
// they describe where a body is about to be, not what it touches, so the event pass skips them.
class SimulationWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Bullet keeps this list protected, so a subclass is needed to read it. The list still
    // describes the last step until the next one rebuilds it, which is why Step and ComputeEvents
    // can read it after stepSimulation.
    const btAlignedObjectArray<btPersistentManifold*>& PredictiveManifolds() const {
        return m_predictiveManifolds;
    }
};

// Bullet objects carry a pointer back to our records; the index says which kind it is.
constexpr int kBodyObjectTag = 1;
// Resolve and Describe cast the user pointer on the strength of this tag alone, so tag and pointer
// type must be set together.
constexpr int kColliderObjectTag = 2;

constexpr float kDefaultBoxMargin = 0.04f;

}  // namespace

ShapeDesc ShapeDesc::Box(glm::vec3 halfExtents, glm::vec3 offset) {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    d.halfExtents = halfExtents;
    d.offset = offset;
    return d;
}

ShapeDesc ShapeDesc::Sphere(float radius, glm::vec3 offset) {
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.radius = radius;
    d.offset = offset;
    return d;
}

ShapeDesc ShapeDesc::Capsule(float radius, float height, glm::vec3 offset) {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.radius = radius;
    d.height = height;
    d.offset = offset;
    return d;
}

ShapeDesc ShapeDesc::Mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
    ShapeDesc d;
    d.kind = ShapeKind::TriangleMesh;
    d.vertices = std::move(vertices);
    d.indices = std::move(indices);
    return d;
}

const char* ToString(ContactEventKind kind) {
    switch (kind) {
        case ContactEventKind::TriggerEnter:
            return "TriggerEnter";
        case ContactEventKind::TriggerStay:
            return "TriggerStay";
        case ContactEventKind::TriggerExit:
            return "TriggerExit";
        case ContactEventKind::CollisionEnter:
            return "CollisionEnter";
        case ContactEventKind::CollisionExit:
            return "CollisionExit";
    }
    return "?";
}

// The bodies map owns each Body and, through it, its colliders; the colliders map holds plain
// pointers for lookup by id. Whatever frees a collider must also erase its id there and drop its
// entries from touching, or later lookups and exit events would read freed memory.
struct PhysicsWorld::Impl {
    struct Body;

    // A record must stay at one heap address for its whole life: Bullet user pointers, the mesh
    // array, the id map and the touching pairs all point into it. Moving the unique_ptr that owns
    // it is fine, moving the record is not.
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
        // Refers to the separate object only. A solid collider leaves this false; its presence
        // shows in the body's solid list instead.
        bool inWorld = false;

        bool OwnObject() const { return object != nullptr; }
    };

    struct Body {
        BodyId id = kNoBody;
        std::uint64_t user = 0;
        std::uint32_t layer = kDefaultLayer;
        BodyKind kind = BodyKind::Static;
        // The last accepted mass, kept even while Bullet is given 0 for a static or kinematic
        // body, so a return to dynamic restores it.
        float mass = 1.0f;
        bool enabled = true;
        bool gravity = true;
        bool freezeRotation = false;
        // What the caller asked for. Whether the body really sweeps also depends on its kind and
        // number of solid colliders, see UpdateCcd.
        bool ccd = true;
        bool canSleep = true;
        // Differs from enabled during SetKinematic, which takes an enabled body out of the world
        // for a moment.
        bool inWorld = false;
        std::unique_ptr<btRigidBody> rb;
        std::unique_ptr<btCompoundShape> compound;
        // A body with one solid collider keeps the rigid body on that collider's centre, so the
        // sweep sphere and the inertia sit where the shape is; rb transform = pose * comLocal.
        btTransform comLocal = btTransform::getIdentity();
        // Must be recomputed with every change of comLocal, because Pose relies on the two
        // cancelling out.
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
        // Undoes comLocal to get the pose callers know. With one collider at offset (0, 1, 0) and
        // a body at the origin, the rigid body sits at (0, 1, 0) and this gives (0, 0, 0) again.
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

    struct Side {
        Collider* collider = nullptr;
        Body* body = nullptr;
    };

    // With this callback set, Bullet's pair cache asks PairAllowed instead of comparing collision
    // groups and masks. Rejected pairs never get a manifold, so they cost no contact work and
    // raise no events.
    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->PairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                     static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    // The filter keeps a pointer to this Impl, so the object must not move after construction;
    // PhysicsWorld holds it through a unique_ptr.
    explicit Impl(glm::vec3 gravity)
        : dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config),
          gravity(ToBt(gravity)) {
        filter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(this->gravity);
        // Sleeping and static objects keep their boxes; teleports refresh them explicitly.
        world.setForceUpdateAllAabbs(false);
    }

    // Bullet's world does not own the objects added to it, yet its destructor still visits those
    // left inside. The bodies map is destroyed before the world member, so each object has to
    // leave the world here.
    ~Impl() {
        for (auto& [id, body] : bodies) RemoveFromWorld(*body);
    }

    // ---- lookup -----------------------------------------------------------------------------

    Body* FindBody(BodyId id, const char* where) const {
        auto it = bodies.find(id);
        if (it == bodies.end()) {
            log::EngineWarning(std::string("PhysicsWorld::") + where + ": unknown body " +
                               std::to_string(id));
            return nullptr;
        }
        return it->second.get();
    }

    Collider* FindCollider(ColliderId id, const char* where) const {
        auto it = colliders.find(id);
        if (it == colliders.end()) {
            log::EngineWarning(std::string("PhysicsWorld::") + where + ": unknown collider " +
                               std::to_string(id));
            return nullptr;
        }
        return it->second;
    }

    static std::string Name(const Body& b) {
        return "body " + std::to_string(b.id) + " (user " + std::to_string(b.user) + ")";
    }

    // Which collider of ours a Bullet object (and compound child) stands for.
    static Side Resolve(const btCollisionObject* obj, int childIndex) {
        if (obj == nullptr) return {};
        if (obj->getUserIndex() == kColliderObjectTag) {
            auto* c = static_cast<Collider*>(obj->getUserPointer());
            return {c, c->body};
        }
        if (obj->getUserIndex() != kBodyObjectTag) return {};
        auto* b = static_cast<Body*>(obj->getUserPointer());
        // A rigid body without solid colliders has only the placeholder shape, so there is no
        // collider to name. Callers skip results with a null collider.
        if (b->solid.empty()) return {nullptr, b};
        // For a compound, the index Bullet reports is the child number, which matches solid
        // because RebuildSolid fills both in the same order. A body with one solid collider has no
        // compound, so the index is ignored and the single collider is returned.
        if (b->compound && childIndex >= 0 && childIndex < static_cast<int>(b->solid.size())) {
            return {b->solid[childIndex], b};
        }
        return {b->solid.front(), b};
    }

    struct ObjectInfo {
        Body* body = nullptr;
        bool trigger = false;
    };

    // Gives the filters the owning body and whether the object is a trigger. A null body means the
    // object takes no part in pairs or queries, which also covers objects without one of our tags.
    static ObjectInfo Describe(const btCollisionObject* obj) {
        if (obj == nullptr) return {};
        if (obj->getUserIndex() == kColliderObjectTag) {
            auto* c = static_cast<Collider*>(obj->getUserPointer());
            return {c->body, c->trigger};
        }
        if (obj->getUserIndex() == kBodyObjectTag) {
            auto* b = static_cast<Body*>(obj->getUserPointer());
            if (!b->HasSolid()) return {};  // only carries triggers or meshes; touches nothing
            return {b, false};
        }
        return {};
    }

    // Two solids need at least one dynamic side, so a kinematic door and a static wall make no
    // pair. With a trigger involved, one side that is not static is enough: a kinematic body
    // entering a static trigger is reported, two static ones are not. Colliders of the same body
    // never pair.
    bool PairAllowed(const btCollisionObject* o0, const btCollisionObject* o1) const {
        ObjectInfo i0 = Describe(o0);
        ObjectInfo i1 = Describe(o1);
        if (i0.body == nullptr || i1.body == nullptr || i0.body == i1.body) return false;
        if (!matrix.Collides(i0.body->layer, i1.body->layer)) return false;
        if (!i0.trigger && !i1.trigger) {
            return i0.body->kind == BodyKind::Dynamic || i1.body->kind == BodyKind::Dynamic;
        }
        return i0.body->kind != BodyKind::Static || i1.body->kind != BodyKind::Static;
    }

    // The layer mask is tested against the body's layer, as colliders have none of their own. The
    // layer matrix plays no part in queries.
    bool Queryable(const btCollisionObject* obj, std::uint32_t mask, bool hitTriggers) const {
        ObjectInfo info = Describe(obj);
        if (info.body == nullptr) return false;
        if ((mask & LayerBit(info.body->layer)) == 0) return false;
        return hitTriggers || !info.trigger;
    }

    // ---- building ---------------------------------------------------------------------------

    std::unique_ptr<Collider> BuildCollider(Body& body, const ShapeDesc& d,
                                            const std::string& where) {
        // Returning null drops the half-built collider through its unique_ptr. Since the id is
        // handed out at the very end, a rejected shape uses none up.
        auto reject = [&](const std::string& why) {
            log::EngineError(where + ": collider rejected on " + Name(body) + ": " + why);
            return nullptr;
        };
        if (!Finite(d.offset)) return reject("offset " + Str(d.offset) + " is not finite");
        float rotLen = glm::length(d.rotation);
        if (!Finite(d.rotation) || rotLen < 1e-6f) return reject("rotation is not a quaternion");

        auto c = std::make_unique<Collider>();
        c->body = &body;
        c->kind = d.kind;
        c->trigger = d.trigger;
        c->enabled = d.enabled;
        // The rotation is normalized here because a btTransform built from a scaled quaternion and
        // its later inverse must describe a rigid motion; offset and rotation then stay fixed for
        // the collider's life.
        c->local = btTransform(ToBt(d.rotation / rotLen), ToBt(d.offset));

        switch (d.kind) {
            case ShapeKind::Box: {
                glm::vec3 h = d.halfExtents;
                if (!Finite(h) || h.x <= 0.0f || h.y <= 0.0f || h.z <= 0.0f) {
                    return reject("box half extents " + Str(h) + " must be positive");
                }
                auto box = std::make_unique<btBoxShape>(ToBt(h));
                // The thinnest side sets both values. Half extents (1, 1, 0.01) give an inner
                // radius of 0.01 and a margin of min(0.04, 0.002) = 0.002; a box of 0.5 each way
                // gets the full 0.04, because 0.2 * 0.5 is larger.
                float minHalf = std::min({h.x, h.y, h.z});
                // The margin lives inside the box; a thin pane needs a thinner one.
                box->setMargin(std::min(kDefaultBoxMargin, 0.2f * minHalf));
                c->innerRadius = minHalf;
                c->shape = std::move(box);
                break;
            }
            case ShapeKind::Sphere:
                if (!Finite(d.radius) || d.radius <= 0.0f) {
                    return reject("sphere radius " + std::to_string(d.radius) +
                                  " must be positive");
                }
                c->shape = std::make_unique<btSphereShape>(d.radius);
                c->innerRadius = d.radius;
                break;
            case ShapeKind::Capsule: {
                if (!Finite(d.radius) || d.radius <= 0.0f || !Finite(d.height)) {
                    return reject("capsule radius " + std::to_string(d.radius) + " / height " +
                                  std::to_string(d.height) + " must be positive");
                }
                // A capsule shorter than its two caps is a sphere.
                float cylinder = std::max(0.0f, d.height - 2.0f * d.radius);
                // Bullet wants the distance between the cap centres, not tip to tip. Radius 0.5
                // and height 2 give 1; radius 0.5 and height 0.6 would give -0.4, which is raised
                // to 0.
                c->shape = std::make_unique<btCapsuleShape>(d.radius, cylinder);
                c->innerRadius = d.radius;
                break;
            }
            case ShapeKind::TriangleMesh: {
                // The test looks at the kind the body has now and applies to trigger meshes too.
                if (body.kind == BodyKind::Dynamic) {
                    return reject(
                        "a triangle mesh cannot be simulated; use boxes, spheres or "
                        "capsules on a dynamic body");
                }
                if (d.vertices.empty() || d.indices.empty() || d.indices.size() % 3 != 0) {
                    return reject(
                        "triangle mesh needs vertices and a multiple of three indices "
                        "(got " +
                        std::to_string(d.vertices.size()) + " vertices, " +
                        std::to_string(d.indices.size()) + " indices)");
                }
                // Bullet reads the vertices through these indices without a bounds check, so an
                // index past the end has to be caught before the shape is built.
                for (std::size_t i = 0; i < d.indices.size(); ++i) {
                    if (d.indices[i] >= d.vertices.size()) {
                        return reject("triangle mesh index " + std::to_string(i) + " = " +
                                      std::to_string(d.indices[i]) + " is past the " +
                                      std::to_string(d.vertices.size()) + " vertices");
                    }
                }
                c->meshVertices.reserve(d.vertices.size() * 3);
                for (std::size_t i = 0; i < d.vertices.size(); ++i) {
                    if (!Finite(d.vertices[i])) {
                        return reject("triangle mesh vertex " + std::to_string(i) +
                                      " is not finite");
                    }
                    c->meshVertices.insert(c->meshVertices.end(),
                                           {d.vertices[i].x, d.vertices[i].y, d.vertices[i].z});
                }
                c->meshIndices.assign(d.indices.begin(), d.indices.end());
                // The array stores pointers into meshIndices and meshVertices and copies nothing.
                // Both vectors must be complete before this line and must not grow afterwards,
                // since a reallocation would leave the shape reading freed memory.
                c->meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(c->meshIndices.size() / 3), c->meshIndices.data(),
                    static_cast<int>(3 * sizeof(int)), static_cast<int>(d.vertices.size()),
                    c->meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
                c->shape = std::make_unique<btBvhTriangleMeshShape>(c->meshArray.get(), true);
                break;
            }
        }

        // These colliders stay out of the rigid shape: a trigger would otherwise push things, and
        // a mesh could not be combined with the inertia calculation. Friction and restitution are
        // copied from the rigid body, so that has to exist before any collider is built.
        if (c->trigger || c->kind == ShapeKind::TriangleMesh) {
            c->object = std::make_unique<btCollisionObject>();
            c->object->setCollisionShape(c->shape.get());
            c->object->setUserPointer(c.get());
            c->object->setUserIndex(kColliderObjectTag);
            c->object->setFriction(body.rb->getFriction());
            c->object->setRestitution(body.rb->getRestitution());
            body.hasOwnObjects = true;
        }
        c->id = nextCollider++;
        return c;
    }

    // Rebuilds the rigid shape from the enabled solid colliders, keeping the body's pose.
    void RebuildSolid(Body& b) {
        // The pose is read before comLocal and comInverse change, since Pose depends on them.
        // Reading it later would shift the body by the difference between the old and the new
        // collider offset.
        btTransform pose = b.Pose();
        b.solid.clear();
        for (auto& c : b.colliders) {
            if (c->enabled && !c->OwnObject()) b.solid.push_back(c.get());
        }
        std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
        // Without an enabled solid collider the body still needs some shape, so it falls back to
        // the shared placeholder, and Describe keeps it out of pairs and queries.
        btCollisionShape* shape = &emptyShape;
        b.comLocal = btTransform::getIdentity();
        if (b.solid.size() == 1) {
            shape = b.solid.front()->shape.get();
            b.comLocal = b.solid.front()->local;
        } else if (b.solid.size() > 1) {
            // Child numbers must follow the order of solid, because Resolve maps a child number
            // straight to an entry there. With several colliders comLocal stays identity, so the
            // centre of mass is the body's origin.
            b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solid.size()));
            for (Collider* c : b.solid) b.compound->addChildShape(c->local, c->shape.get());
            shape = b.compound.get();
        }
        b.comInverse = b.comLocal.inverse();
        b.rb->setCollisionShape(shape);
        btTransform t = pose * b.comLocal;
        b.rb->setWorldTransform(t);
        // Matching the interpolation transform keeps the changed centre from reading as movement
        // when a kinematic body's velocity is next estimated.
        b.rb->setInterpolationWorldTransform(t);
        UpdateMass(b);
        UpdateCcd(b);
        if (b.inWorld) {
            // Cached pair algorithms depend on the shape type: the pairs must be rebuilt.
            world.refreshBroadphaseProxy(b.rb.get());
            world.updateSingleAabb(b.rb.get());
            b.rb->activate(true);
        }
        // oldCompound goes only now that no pair refers to it.
    }

    void UpdateMass(Body& b) {
        btRigidBody& rb = *b.rb;
        if (b.kind == BodyKind::Dynamic) {
            btVector3 inertia(0, 0, 0);
            // A dynamic body without solid colliders keeps zero inertia, which Bullet turns into a
            // zero inverse, so torque does not spin it.
            if (b.HasSolid()) rb.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
            rb.setMassProps(b.mass, inertia);
        } else {
            rb.setMassProps(0, btVector3(0, 0, 0));
        }
        rb.updateInertiaTensor();
        // Runs after setMassProps, which marks any body of mass 0 as static. Kinematic bodies are
        // also given 0, so both flags are cleared and the right one set from kind.
        int flags = rb.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.kind == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
        if (b.kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setCollisionFlags(flags);
        rb.setAngularFactor(b.freezeRotation && b.kind == BodyKind::Dynamic ? 0.0f : 1.0f);
        // Bullet stores gravity per body as a force scaled by its mass, so it has to be set again
        // once the mass or kind has changed.
        ApplyGravity(b);
    }

    void UpdateCcd(Body& b) {
        // Compound shapes get no swept integration from the solver, so only single-collider
        // bodies sweep; thrown items are that.
        if (b.kind == BodyKind::Dynamic && b.ccd && b.solid.size() == 1) {
            // The numbers follow the inner radius. For a sphere of radius 0.05, a step that moves
            // it more than 0.025 is swept with a sphere of 0.045, slightly smaller than the body
            // so the sweep does not catch on surfaces it merely brushes. A threshold of 0 turns
            // sweeping off.
            float r = b.solid.front()->innerRadius;
            b.rb->setCcdMotionThreshold(0.5f * r);
            b.rb->setCcdSweptSphereRadius(0.9f * r);
        } else {
            b.rb->setCcdMotionThreshold(0.0f);
            b.rb->setCcdSweptSphereRadius(0.0f);
        }
    }

    // The flag matters as much as the value: without it Bullet would write the world's gravity
    // into the body when it is added or when the world's gravity changes. AddToWorld and
    // SetGravity call this again for the same reason.
    void ApplyGravity(Body& b) {
        btRigidBody& rb = *b.rb;
        if (b.kind == BodyKind::Dynamic && b.gravity) {
            rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(gravity);
        } else {
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
    }

    void ApplyActivation(Body& b) {
        // The forced call is needed because a plain state change does not take a body out of
        // DISABLE_DEACTIVATION. A body that turns from kinematic to dynamic would otherwise stay
        // awake for good. Static bodies are left as Bullet set them.
        if (b.kind == BodyKind::Kinematic || (b.kind == BodyKind::Dynamic && !b.canSleep)) {
            b.rb->forceActivationState(DISABLE_DEACTIVATION);
        } else if (b.kind == BodyKind::Dynamic) {
            b.rb->forceActivationState(ACTIVE_TAG);
            b.rb->setDeactivationTime(0);
        }
    }

    // ---- world membership -------------------------------------------------------------------

    void AddOwnObject(Body& b, Collider& c) {
        // Does nothing for solid colliders or objects already added, so callers can run it over a
        // body's whole collider list.
        if (c.inWorld || !c.OwnObject()) return;
        int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        // The object of a dynamic body is flagged kinematic as well, because we place it ourselves
        // from the body's pose and the solver must not move it.
        flags |= b.kind == BodyKind::Static ? btCollisionObject::CF_STATIC_OBJECT
                                            : btCollisionObject::CF_KINEMATIC_OBJECT;
        c.object->setCollisionFlags(flags);
        c.object->setWorldTransform(b.Pose() * c.local);
        c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
        // Group and mask -1 match everything, which leaves the decision to PairAllowed. AddToWorld
        // passes the same values for the rigid body.
        world.addCollisionObject(c.object.get(), -1, -1);
        // Triggers watch sleeping and static bodies too, so they never sleep themselves.
        if (c.trigger || b.kind != BodyKind::Static) {
            c.object->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            c.object->forceActivationState(ISLAND_SLEEPING);
        }
        c.inWorld = true;
    }

    void RemoveOwnObject(Collider& c) {
        if (!c.inWorld) return;
        world.removeCollisionObject(c.object.get());
        c.inWorld = false;
    }

    void AddToWorld(Body& b) {
        if (b.inWorld) return;
        world.addRigidBody(b.rb.get(), -1, -1);
        b.inWorld = true;
        // Both calls follow addRigidBody, which may change the activation state and gravity
        // itself.
        ApplyActivation(b);
        ApplyGravity(b);
        for (auto& c : b.colliders) {
            if (c->enabled) AddOwnObject(b, *c);
        }
    }

    // Does not touch the touching list. Callers that end contacts for good queue the exits first;
    // SetKinematic does not, so a pair still touching after the switch gets neither an exit nor a
    // second enter.
    void RemoveFromWorld(Body& b) {
        for (auto& c : b.colliders) RemoveOwnObject(*c);
        if (b.inWorld) world.removeRigidBody(b.rb.get());
        b.inWorld = false;
    }

    // Makes new broadphase proxies, which drops cached pairs and asks PairAllowed again. Updating
    // the box alone would keep pairs that were accepted under the old layer rules.
    void RefreshProxies(Body& b) {
        if (!b.inWorld) return;
        world.refreshBroadphaseProxy(b.rb.get());
        for (auto& c : b.colliders) {
            if (c->inWorld) world.refreshBroadphaseProxy(c->object.get());
        }
    }

    // Moves the body's trigger and mesh objects to where the body is now.
    void SyncOwnObjects(Body& b) {
        if (!b.hasOwnObjects) return;
        btTransform pose = b.Pose();
        for (auto& c : b.colliders) {
            if (!c->OwnObject()) continue;
            c->object->setWorldTransform(pose * c->local);
            // A moved object needs its box refreshed by hand, since the world is set not to
            // recompute boxes of objects at rest.
            if (c->inWorld) world.updateSingleAabb(c->object.get());
        }
    }

    // Takes the pose callers use and converts it to the rigid body's centre. Without teleport the
    // old interpolation transform stays, and Bullet derives a kinematic body's velocity from the
    // gap between the two at the next step.
    void SetPoseInternal(Body& b, const btTransform& pose, bool teleport) {
        btTransform t = pose * b.comLocal;
        b.rb->setWorldTransform(t);
        // A teleport must not look like motion to the kinematic velocity estimate.
        if (teleport) b.rb->setInterpolationWorldTransform(t);
        if (b.inWorld) {
            world.updateSingleAabb(b.rb.get());
            if (b.kind == BodyKind::Dynamic) b.rb->activate(true);
        }
        SyncOwnObjects(b);
    }

    // ---- events -----------------------------------------------------------------------------

    btVector3 EventVelocity(const Body& b) const {
        // Dynamic bodies report the saved velocity from before the step; the others report
        // Bullet's own, which for a kinematic body is the estimate from its last move.
        return b.kind == BodyKind::Dynamic ? b.eventVelocity : b.rb->getLinearVelocity();
    }

    ContactEvent MakeEvent(ContactEventKind kind, const Pair& p, bool withContact) const {
        ContactEvent e;
        e.kind = kind;
        e.colliderA = p.a->id;
        e.colliderB = p.b->id;
        e.bodyA = p.a->body->id;
        e.bodyB = p.b->body->id;
        e.userA = p.a->body->user;
        e.userB = p.b->body->user;
        e.triggerA = p.a->trigger;
        e.triggerB = p.b->trigger;
        // Velocities are read when the event is made, so an exit queued between steps uses the
        // values held at that moment.
        e.relativeVelocity = ToGlm(EventVelocity(*p.a->body) - EventVelocity(*p.b->body));
        if (withContact) {
            e.hasContact = true;
            e.point = ToGlm(p.point);
            e.normal = ToGlm(p.normal);
        }
        return e;
    }

    static ContactEventKind ExitKind(const Pair& p) {
        return p.Trigger() ? ContactEventKind::TriggerExit : ContactEventKind::CollisionExit;
    }

    // Exits for every touching pair the predicate picks; they wait for the next step's list.
    template <typename Pred>
    void QueueExits(Pred involves) {
        // The event is built while both colliders still exist, which is why removal code calls
        // this before freeing anything. Erasing keeps the remaining pairs in order, so the list
        // stays sorted for ComputeEvents.
        std::erase_if(touching, [&](const Pair& p) {
            if (!involves(p)) return false;
            pendingExits.push_back(MakeEvent(ExitKind(p), p, false));
            return true;
        });
    }

    void QueueExitsForBody(const Body& b) {
        QueueExits([&](const Pair& p) { return p.a->body == &b || p.b->body == &b; });
    }

    void QueueExitsForCollider(const Collider& c) {
        QueueExits([&](const Pair& p) { return p.a == &c || p.b == &c; });
    }

    // Boils Bullet's manifolds down to one entry per collider pair, then walks the sorted old and
    // new lists side by side to find what began, continued or ended.
    void ComputeEvents() {
        current.clear();
        const auto& predictive = world.PredictiveManifolds();
        btDispatcher* d = world.getDispatcher();
        int count = d->getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            if (points == 0) continue;
            if (predictive.size() > 0 &&
                predictive.findLinearSearch2(const_cast<btPersistentManifold*>(m)) >= 0) {
                continue;
            }
            // Bullet's distance is negative when shapes overlap, so the smallest value is the
            // deepest point. Points at -0.01, -0.03 and 0.002 select the second one.
            int best = 0;
            float bestDistance = m->getContactPoint(0).getDistance();
            for (int k = 1; k < points; ++k) {
                float dist = m->getContactPoint(k).getDistance();
                if (dist < bestDistance) {
                    bestDistance = dist;
                    best = k;
                }
            }
            // Bullet keeps contact points for shapes that are close but not yet touching; pairs
            // whose nearest point is beyond the slop do not count as contact.
            if (bestDistance > kContactSlop) continue;
            const btManifoldPoint& pt = m->getContactPoint(best);
            Side s0 = Resolve(m->getBody0(), pt.m_index0);
            Side s1 = Resolve(m->getBody1(), pt.m_index1);
            if (s0.collider == nullptr || s1.collider == nullptr) continue;
            Pair p;
            p.distance = bestDistance;
            // Bullet's normal points from body1 towards body0.
            if (s0.collider->id < s1.collider->id) {
                p.a = s0.collider;
                p.b = s1.collider;
                p.point = pt.getPositionWorldOnB();
                p.normal = pt.m_normalWorldOnB;
            } else {
                // Swapping the sides means swapping point and normal too. If body0's collider has
                // id 9 and body1's id 4, a is 4 and b is 9: the point is taken on body0's surface,
                // and the normal is negated to run from 9 to 4.
                p.a = s1.collider;
                p.b = s0.collider;
                p.point = pt.getPositionWorldOnA();
                p.normal = -pt.m_normalWorldOnB;
            }
            // Two 32-bit ids fit one 64-bit key without collisions: colliders 2 and 5 give 2 *
            // 2^32 + 5 = 8589934597. Ordering by key orders by a first, then b.
            p.key = (std::uint64_t{p.a->id} << 32) | p.b->id;
            current.push_back(p);
        }
        // Several manifolds can serve one collider pair (a mesh, a compound): keep the deepest.
        std::sort(current.begin(), current.end(), [](const Pair& x, const Pair& y) {
            return x.key != y.key ? x.key < y.key : x.distance < y.distance;
        });
        current.erase(std::unique(current.begin(), current.end(),
                                  [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                      current.end());

        std::size_t i = 0;
        std::size_t j = 0;
        // Both lists must be sorted by key. With pairs P and Q touching before and Q and R now, in
        // that order, P gets an exit, Q a stay if it involves a trigger, and R an enter.
        while (i < touching.size() || j < current.size()) {
            if (j == current.size() || (i < touching.size() && touching[i].key < current[j].key)) {
                events.push_back(MakeEvent(ExitKind(touching[i]), touching[i], false));
                ++i;
            } else if (i == touching.size() || current[j].key < touching[i].key) {
                const Pair& p = current[j];
                events.push_back(MakeEvent(
                    p.Trigger() ? ContactEventKind::TriggerEnter : ContactEventKind::CollisionEnter,
                    p, true));
                ++j;
            } else {
                if (current[j].Trigger()) {
                    events.push_back(MakeEvent(ContactEventKind::TriggerStay, current[j], true));
                }
                ++i;
                ++j;
            }
        }
        // The new list becomes the reference for the next step. The old one is left in current,
        // where its pointers may go stale, which does no harm because the next pass clears it
        // before reading.
        touching.swap(current);
    }

    // ---- members ----------------------------------------------------------------------------

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SimulationWorld world;
    PairFilter filter;
    // Shared by all bodies without solid colliders. Being declared before the bodies map, it
    // outlives every rigid body that refers to it.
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
    // Exits caused between steps. They are kept apart from events so that a caller still walking
    // the last step's list does not see it change.
    std::vector<ContactEvent> pendingExits;
};

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(glm::vec3 gravity)
    : impl_(std::make_unique<Impl>(CleanVector(gravity, "PhysicsWorld", "gravity"))) {}

// Defined here because destroying the unique_ptr needs the full definition of Impl.
PhysicsWorld::~PhysicsWorld() = default;

// Bad values are logged and replaced or dropped, so a body is made and a valid id returned
// whatever the description holds.
BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    Impl& w = *impl_;
    auto body = std::make_unique<Impl::Body>();
    Impl::Body& b = *body;
    b.id = w.nextBody++;
    b.user = desc.userId;
    const std::string where = "PhysicsWorld::CreateBody " + Impl::Name(b);
    b.kind = desc.kind;
    b.layer = desc.layer;
    if (b.layer >= kLayerCount) {
        log::EngineError(where + ": layer " + std::to_string(desc.layer) +
                         " is outside 0..31; using layer 0");
        b.layer = kDefaultLayer;
    }
    b.mass = desc.mass;
    if (!Finite(b.mass) || b.mass <= 0.0f) {
        if (desc.kind == BodyKind::Dynamic) {
            log::EngineError(where + ": mass " + std::to_string(desc.mass) +
                             " must be positive; using 1");
        }
        b.mass = 1.0f;
    }
    b.gravity = desc.gravity;
    b.freezeRotation = desc.freezeRotation;
    b.ccd = desc.continuousCollision;
    b.canSleep = desc.canSleep;

    // Mass 0 and the empty shape are placeholders until RebuildSolid sets both. The rigid body has
    // to exist before the shapes, since BuildCollider reads its friction and restitution.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &w.emptyShape, btVector3(0, 0, 0));
    // Finite is tested before the clamp because clamping a NaN gives NaN back.
    info.m_friction = Finite(desc.friction) ? std::max(0.0f, desc.friction) : 0.5f;
    info.m_restitution = Finite(desc.restitution) ? std::clamp(desc.restitution, 0.0f, 1.0f) : 0;
    info.m_linearDamping =
        Finite(desc.linearDamping) ? std::clamp(desc.linearDamping, 0.0f, 1.0f) : 0.0f;
    info.m_angularDamping =
        Finite(desc.angularDamping) ? std::clamp(desc.angularDamping, 0.0f, 1.0f) : 0.05f;
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&b);
    b.rb->setUserIndex(kBodyObjectTag);
    btTransform pose(ToBt(CleanRotation(desc.rotation, where)),
                     ToBt(CleanVector(desc.position, where, "position")));
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);

    for (const ShapeDesc& shape : desc.shapes) {
        // A rejected shape is skipped and the body keeps the rest, so Colliders can list fewer
        // entries than the description had shapes.
        if (auto c = w.BuildCollider(b, shape, where)) {
            w.colliders[c->id] = c.get();
            b.colliders.push_back(std::move(c));
        }
    }
    // Picks the shape and sets mass, inertia, flags and sweeping while the body is still outside
    // the world, so no cached pairs need rebuilding.
    w.RebuildSolid(b);
    if (b.kind == BodyKind::Dynamic) {
        b.rb->setLinearVelocity(ToBt(CleanVector(desc.linearVelocity, where, "velocity")));
    }
    BodyId id = b.id;
    w.bodies.emplace(id, std::move(body));
    w.AddToWorld(*w.bodies[id]);
    return id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& w = *impl_;
    Impl::Body* b = w.FindBody(id, "DestroyBody");
    if (b == nullptr) return;
    // Exits come first, as they read the colliders; then the Bullet objects leave the world; only
    // after that may the records be freed.
    w.QueueExitsForBody(*b);
    w.RemoveFromWorld(*b);
    for (auto& c : b->colliders) w.colliders.erase(c->id);
    w.bodies.erase(id);
}

bool PhysicsWorld::HasBody(BodyId id) const {
    return impl_->bodies.count(id) != 0;
}

// Returns kNoCollider both for an unknown body and for a rejected shape, and leaves the body
// unchanged in either case.
ColliderId PhysicsWorld::AddCollider(BodyId id, const ShapeDesc& shape) {
    Impl& w = *impl_;
    Impl::Body* b = w.FindBody(id, "AddCollider");
    if (b == nullptr) return kNoCollider;
    auto c = w.BuildCollider(*b, shape, "PhysicsWorld::AddCollider");
    if (!c) return kNoCollider;
    Impl::Collider& ref = *c;
    w.colliders[ref.id] = &ref;
    b->colliders.push_back(std::move(c));
    // Triggers and meshes join the world on their own, while a solid collider changes the body's
    // mass properties and shape and needs a rebuild. If the body is disabled, AddToWorld adds the
    // separate object later.
    if (ref.OwnObject()) {
        if (b->inWorld && ref.enabled) w.AddOwnObject(*b, ref);
    } else if (ref.enabled) {
        w.RebuildSolid(*b);
    }
    return ref.id;
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    Impl& w = *impl_;
    Impl::Collider* c = w.FindCollider(id, "RemoveCollider");
    if (c == nullptr) return;
    Impl::Body& b = *c->body;
    // Must precede the release of the record, since touching pairs point at it and the exit event
    // reads its id and body.
    w.QueueExitsForCollider(*c);
    w.RemoveOwnObject(*c);
    bool solid = !c->OwnObject();
    // The rigid shape still points at the collider's shape until it is rebuilt without it.
    std::unique_ptr<Impl::Collider> owned;
    auto it = std::find_if(b.colliders.begin(), b.colliders.end(),
                           [&](const auto& p) { return p.get() == c; });
    owned = std::move(*it);
    b.colliders.erase(it);
    w.colliders.erase(id);
    if (solid) w.RebuildSolid(b);
    // Other triggers or meshes may remain, so the flag is worked out again from the list; leaving
    // it true would only cost SyncOwnObjects some needless work.
    b.hasOwnObjects = std::any_of(b.colliders.begin(), b.colliders.end(),
                                  [](const auto& p) { return p->OwnObject(); });
}

bool PhysicsWorld::HasCollider(ColliderId id) const {
    return impl_->colliders.count(id) != 0;
}

std::vector<ColliderId> PhysicsWorld::Colliders(BodyId id) const {
    std::vector<ColliderId> out;
    if (Impl::Body* b = impl_->FindBody(id, "Colliders")) {
        for (auto& c : b->colliders) out.push_back(c->id);
    }
    return out;
}

BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
    Impl::Collider* c = impl_->FindCollider(id, "ColliderBody");
    return c ? c->body->id : kNoBody;
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    Impl& w = *impl_;
    Impl::Collider* c = w.FindCollider(id, "SetColliderEnabled");
    if (c == nullptr || c->enabled == enabled) return;
    c->enabled = enabled;
    Impl::Body& b = *c->body;
    // Queued exits also drop the pair from touching, so switching a collider off and on between
    // two steps while it still overlaps gives an exit followed by a new enter in the next list.
    if (!enabled) w.QueueExitsForCollider(*c);
    if (c->OwnObject()) {
        if (!enabled) {
            w.RemoveOwnObject(*c);
        } else if (b.inWorld) {
            w.AddOwnObject(b, *c);
        }
    } else {
        w.RebuildSolid(b);
    }
}

bool PhysicsWorld::ColliderEnabled(ColliderId id) const {
    Impl::Collider* c = impl_->FindCollider(id, "ColliderEnabled");
    return c && c->enabled;
}

// A disabled body keeps its record, velocity and colliders and still answers lookups by id; it
// just leaves the simulation and queries. Its contacts end with exits in the next step's events.
void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
    Impl& w = *impl_;
    Impl::Body* b = w.FindBody(id, "SetBodyEnabled");
    if (b == nullptr || b->enabled == enabled) return;
    b->enabled = enabled;
    if (enabled) {
        w.AddToWorld(*b);
    } else {
        w.QueueExitsForBody(*b);
        w.RemoveFromWorld(*b);
    }
}

bool PhysicsWorld::BodyEnabled(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "BodyEnabled");
    return b && b->enabled;
}

std::uint64_t PhysicsWorld::UserId(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "UserId");
    return b ? b->user : 0;
}

glm::vec3 PhysicsWorld::Position(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "Position");
    return b ? ToGlm(b->Pose().getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::Rotation(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "Rotation");
    return b ? ToGlm(b->Pose().getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void PhysicsWorld::SetPose(BodyId id, glm::vec3 position, glm::quat rotation) {
    Impl::Body* b = impl_->FindBody(id, "SetPose");
    if (b == nullptr) return;
    if (!Finite(position)) {
        log::EngineError("PhysicsWorld::SetPose: position " + Str(position) + " for " +
                         Impl::Name(*b) + " is not finite; ignored");
        return;
    }
    glm::quat q = CleanRotation(rotation, "PhysicsWorld::SetPose " + Impl::Name(*b));
    impl_->SetPoseInternal(*b, btTransform(ToBt(q), ToBt(position)), true);
}

void PhysicsWorld::SetPosition(BodyId id, glm::vec3 position) {
    Impl::Body* b = impl_->FindBody(id, "SetPosition");
    if (b == nullptr) return;
    // Takes the other half of the pose from Pose rather than the rigid body's transform, which may
    // sit at a collider's offset. SetPose then does the checking.
    SetPose(id, position, ToGlm(b->Pose().getRotation()));
}

void PhysicsWorld::SetRotation(BodyId id, glm::quat rotation) {
    Impl::Body* b = impl_->FindBody(id, "SetRotation");
    if (b == nullptr) return;
    SetPose(id, ToGlm(b->Pose().getOrigin()), rotation);
}

// The move becomes speed at the next step: 0.1 units with a dt of 0.02 make the body push others
// at 5 units per second. Of several calls before one step the last target counts, measured from
// where the body stood at the previous step.
void PhysicsWorld::MoveKinematic(BodyId id, glm::vec3 position, glm::quat rotation) {
    Impl::Body* b = impl_->FindBody(id, "MoveKinematic");
    if (b == nullptr) return;
    if (b->kind != BodyKind::Kinematic) {
        log::EngineWarning("PhysicsWorld::MoveKinematic: " + Impl::Name(*b) + " is " +
                           KindName(b->kind) + ", not kinematic; teleporting instead");
    }
    if (!Finite(position)) {
        log::EngineError("PhysicsWorld::MoveKinematic: position " + Str(position) + " for " +
                         Impl::Name(*b) + " is not finite; ignored");
        return;
    }
    glm::quat q = CleanRotation(rotation, "PhysicsWorld::MoveKinematic " + Impl::Name(*b));
    // Bodies that are not kinematic have no velocity estimate to feed, so for them the move is
    // done as a teleport.
    impl_->SetPoseInternal(*b, btTransform(ToBt(q), ToBt(position)),
                           b->kind != BodyKind::Kinematic);
}

// This is the speed of the rigid body's centre. For a body with a single solid collider that is
// the collider's centre, so with an offset and some spin it differs from the speed of the body's
// origin.
glm::vec3 PhysicsWorld::LinearVelocity(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "LinearVelocity");
    return b ? ToGlm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetLinearVelocity(BodyId id, glm::vec3 velocity) {
    Impl::Body* b = impl_->FindBody(id, "SetLinearVelocity");
    if (b == nullptr || b->kind != BodyKind::Dynamic) return;
    // A velocity that is not finite stops the body, as CleanVector turns it into zero; AddImpulse
    // and AddForce ignore such input and leave the motion alone.
    b->rb->setLinearVelocity(ToBt(
        CleanVector(velocity, "PhysicsWorld::SetLinearVelocity " + Impl::Name(*b), "velocity")));
    b->rb->activate(true);
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "AngularVelocity");
    return b ? ToGlm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 velocity) {
    Impl::Body* b = impl_->FindBody(id, "SetAngularVelocity");
    if (b == nullptr || b->kind != BodyKind::Dynamic) return;
    btVector3 v = ToBt(CleanVector(velocity, "PhysicsWorld::SetAngularVelocity " + Impl::Name(*b),
                                   "angular velocity"));
    // The angular factor holds back the solver's changes but not a velocity set directly, so a
    // frozen body needs the explicit zero.
    b->rb->setAngularVelocity(b->freezeRotation ? btVector3(0, 0, 0) : v);
    b->rb->activate(true);
}

void PhysicsWorld::AddImpulse(BodyId id, glm::vec3 impulse) {
    Impl::Body* b = impl_->FindBody(id, "AddImpulse");
    if (b == nullptr || b->kind != BodyKind::Dynamic) return;
    if (!Finite(impulse)) {
        log::EngineError("PhysicsWorld::AddImpulse: impulse " + Str(impulse) + " for " +
                         Impl::Name(*b) + " is not finite; ignored");
        return;
    }
    b->rb->activate(true);
    // Changes the velocity at once by impulse / mass: 6 on a body of mass 2 adds 3 units per
    // second.
    b->rb->applyCentralImpulse(ToBt(impulse));
}

void PhysicsWorld::AddForce(BodyId id, glm::vec3 force) {
    Impl::Body* b = impl_->FindBody(id, "AddForce");
    if (b == nullptr || b->kind != BodyKind::Dynamic) return;
    if (!Finite(force)) {
        log::EngineError("PhysicsWorld::AddForce: force " + Str(force) + " for " + Impl::Name(*b) +
                         " is not finite; ignored");
        return;
    }
    b->rb->activate(true);
    // Forces add up until the next simulated step, and Bullet clears them at the end of it. A
    // steady push therefore needs a call before every step.
    b->rb->applyCentralForce(ToBt(force));
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Impl::Body* b = impl_->FindBody(id, "SetMass");
    if (b == nullptr) return;
    if (!Finite(mass) || mass <= 0.0f) {
        log::EngineError("PhysicsWorld::SetMass: mass " + std::to_string(mass) + " for " +
                         Impl::Name(*b) + " must be positive; ignored");
        return;
    }
    // Recorded for any kind of body, though UpdateMass gives Bullet 0 unless it is dynamic. A
    // kinematic body set to mass 3 weighs 3 once it is dynamic again.
    b->mass = mass;
    impl_->UpdateMass(*b);
    if (b->inWorld && b->kind == BodyKind::Dynamic) b->rb->activate(true);
}

float PhysicsWorld::Mass(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "Mass");
    return b ? b->mass : 0.0f;
}

BodyKind PhysicsWorld::Kind(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "Kind");
    return b ? b->kind : BodyKind::Static;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Impl& w = *impl_;
    Impl::Body* b = w.FindBody(id, "SetKinematic");
    if (b == nullptr) return;
    if (b->kind == BodyKind::Static) {
        log::EngineWarning("PhysicsWorld::SetKinematic: " + Impl::Name(*b) +
                           " is static and stays static");
        return;
    }
    BodyKind kind = kinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    if (b->kind == kind) return;
    bool wasInWorld = b->inWorld;
    // Bullet files static, kinematic and dynamic bodies apart when they are added, and the pair
    // filter depends on the kind: leave and re-enter the world.
    w.RemoveFromWorld(*b);
    b->kind = kind;
    w.UpdateMass(*b);
    w.UpdateCcd(*b);
    // Makes the first velocity estimate start from the present place, so an older transform is not
    // taken for a sudden move.
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    // Only the switch to kinematic clears the motion; a body turned dynamic carries on with the
    // velocity it had.
    if (kind == BodyKind::Kinematic) {
        b->rb->setLinearVelocity(btVector3(0, 0, 0));
        b->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    // A disabled body changes kind but stays outside until SetBodyEnabled adds it.
    if (wasInWorld) w.AddToWorld(*b);
}

void PhysicsWorld::SetGravityEnabled(BodyId id, bool enabled) {
    Impl::Body* b = impl_->FindBody(id, "SetGravityEnabled");
    if (b == nullptr) return;
    b->gravity = enabled;
    impl_->ApplyGravity(*b);
    if (b->inWorld && b->kind == BodyKind::Dynamic) b->rb->activate(true);
}

bool PhysicsWorld::GravityEnabled(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "GravityEnabled");
    return b && b->gravity;
}

void PhysicsWorld::SetFreezeRotation(BodyId id, bool frozen) {
    Impl::Body* b = impl_->FindBody(id, "SetFreezeRotation");
    if (b == nullptr) return;
    b->freezeRotation = frozen;
    b->rb->setAngularFactor(frozen && b->kind == BodyKind::Dynamic ? 0.0f : 1.0f);
    // A zero angular factor stops new spin from building up but leaves existing spin running, so
    // that is cleared as well.
    if (frozen) b->rb->setAngularVelocity(btVector3(0, 0, 0));
}

bool PhysicsWorld::FreezeRotation(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "FreezeRotation");
    return b && b->freezeRotation;
}

void PhysicsWorld::SetContinuousCollision(BodyId id, bool enabled) {
    Impl::Body* b = impl_->FindBody(id, "SetContinuousCollision");
    if (b == nullptr) return;
    // The wish is stored even if it has no effect yet, for example on a kinematic body; UpdateCcd
    // applies it when the kind or the colliders change.
    b->ccd = enabled;
    impl_->UpdateCcd(*b);
}

bool PhysicsWorld::ContinuousCollision(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "ContinuousCollision");
    // Reports whether sweeping is in force, not what was asked for: a dynamic body with two solid
    // colliders gives false even with the option on.
    return b && b->rb->getCcdMotionThreshold() > 0.0f;
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "IsSleeping");
    // The kind is checked because static objects rest in the same Bullet state, and callers should
    // not see level geometry as sleeping.
    return b && b->kind == BodyKind::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
    Impl::Body* b = impl_->FindBody(id, "WakeUp");
    if (b && b->kind == BodyKind::Dynamic && b->inWorld) b->rb->activate(true);
}

void PhysicsWorld::SetLayer(BodyId id, std::uint32_t layer) {
    Impl::Body* b = impl_->FindBody(id, "SetLayer");
    if (b == nullptr) return;
    if (layer >= kLayerCount) {
        log::EngineError("PhysicsWorld::SetLayer: layer " + std::to_string(layer) + " for " +
                         Impl::Name(*b) + " is outside 0..31; ignored");
        return;
    }
    if (b->layer == layer) return;
    b->layer = layer;
    // New proxies are paired through the filter again right away.
    impl_->RefreshProxies(*b);
    // A sleeping body has to wake to react to its new layer, for instance to fall through a floor
    // it no longer collides with.
    if (b->inWorld && b->kind == BodyKind::Dynamic) b->rb->activate(true);
}

std::uint32_t PhysicsWorld::Layer(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "Layer");
    return b ? b->layer : kDefaultLayer;
}

const LayerMatrix& PhysicsWorld::Layers() const {
    return impl_->matrix;
}

void PhysicsWorld::SetLayerMatrix(const LayerMatrix& matrix) {
    // An unchanged matrix returns early, as a change rebuilds the proxies of every body in the
    // world.
    if (impl_->matrix == matrix) return;
    impl_->matrix = matrix;
    for (auto& [id, body] : impl_->bodies) impl_->RefreshProxies(*body);
}

void PhysicsWorld::SetLayersCollide(std::uint32_t a, std::uint32_t b, bool collides) {
    // Edits a copy and goes through SetLayerMatrix, so the comparison there still sees the old
    // matrix and the proxies get refreshed.
    LayerMatrix m = impl_->matrix;
    m.SetCollides(a, b, collides);
    SetLayerMatrix(m);
}

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(impl_->gravity);
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    impl_->gravity = ToBt(CleanVector(gravity, "PhysicsWorld::SetGravity", "gravity"));
    impl_->world.setGravity(impl_->gravity);
    // Bullet passes a new world gravity on to awake bodies only, so the loop also reaches sleeping
    // and disabled ones. ApplyGravity keeps it at zero for bodies that opted out.
    for (auto& [id, body] : impl_->bodies) {
        impl_->ApplyGravity(*body);
        if (body->inWorld && body->kind == BodyKind::Dynamic) body->rb->activate(true);
    }
}

const std::vector<ContactEvent>& PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    w.events.clear();
    if (!std::isfinite(dt) || dt < 0.0f) {
        log::EngineError("PhysicsWorld::Step: time step " + std::to_string(dt) +
                         " is not a finite non-negative number; nothing simulated");
        return w.events;
    }
    if (dt == 0.0f) return w.events;
    // events was just cleared, so the swap puts the queued exits at the head of the list and
    // leaves the queue empty. The early returns above come before it, so a rejected or zero step
    // keeps the exits for a later one.
    w.events.swap(w.pendingExits);
    for (auto& [id, body] : w.bodies) {
        if (body->kind != BodyKind::Dynamic) continue;
        // A swept body hits in the step after the sweep, by which time the speculative contact
        // has already taken most of its speed: keep the speed it came in with, once.
        if (body->swept && !body->held) {
            body->held = true;
        } else {
            body->eventVelocity = body->rb->getLinearVelocity();
            body->held = false;
        }
        body->swept = false;
    }
    // Exactly one step of dt: no fixed-step accumulator, no interpolation.
    w.world.stepSimulation(dt, 0);
    const auto& predictive = w.world.PredictiveManifolds();
    for (int i = 0; i < predictive.size(); ++i) {
        // Bullet puts the swept body first in a speculative manifold. The mark is read at the
        // start of the next step.
        const btCollisionObject* obj = predictive[i]->getBody0();
        if (obj->getUserIndex() == kBodyObjectTag) {
            static_cast<Impl::Body*>(obj->getUserPointer())->swept = true;
        }
    }
    // Static and kinematic bodies move through SetPoseInternal, which syncs their objects itself,
    // and a sleeping body has not moved; that leaves the awake dynamic ones.
    for (auto& [id, body] : w.bodies) {
        if (body->hasOwnObjects && body->kind == BodyKind::Dynamic && body->inWorld &&
            body->rb->isActive()) {
            w.SyncOwnObjects(*body);
        }
    }
    w.ComputeEvents();
    // The list stays as it is until the next call to Step. Events hold ids and values, not
    // pointers, so bodies may be destroyed while a caller walks through it.
    return w.events;
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const {
    return impl_->events;
}

// Ray queries go through one collector; "closest" keeps shrinking the ray, "all" keeps it whole.
namespace {

template <typename ImplT, typename SideT>
struct RayCollector : btCollisionWorld::RayResultCallback {
    struct Hit {
        SideT side;
        btScalar fraction;
        btVector3 normal;
    };
    const ImplT& impl;
    std::uint32_t mask;
    bool hitTriggers;
    bool all;
    std::vector<Hit> hits;

    RayCollector(const ImplT& i, std::uint32_t m, bool t, bool a)
        : impl(i), mask(m), hitTriggers(t), all(a) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.Queryable(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask,
                              hitTriggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // For a compound Bullet puts the child number in the triangle index; without shape info,
        // -1 makes Resolve fall back to the first solid collider.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        SideT side = ImplT::Resolve(r.m_collisionObject, child);
        // Returning the current fraction unchanged makes Bullet carry on as if this hit had not
        // happened.
        if (side.collider == nullptr) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        m_collisionObject = r.m_collisionObject;
        if (all) {
            hits.push_back({side, r.m_hitFraction, n});
            // The fraction is still 1 here, so the ray keeps its full length and objects behind
            // this one are found too.
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        hits.assign(1, {side, r.m_hitFraction, n});
        // Returning the hit's fraction shortens the ray, so later results can only be nearer and
        // each one replaces the last.
        return r.m_hitFraction;
    }
};

}  // namespace

namespace {

bool CheckRay(glm::vec3 origin, glm::vec3 direction, float& maxDistance, const char* where) {
    // Only NaN is refused for the distance. Infinity passes and is cut to kMaxRayDistance below,
    // so it can serve as "as far as possible".
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
        log::EngineError(std::string("PhysicsWorld::") + where + ": origin " + Str(origin) +
                         " / direction " + Str(direction) + " / distance " +
                         std::to_string(maxDistance) + " not finite; no hit");
        return false;
    }
    if (glm::length(direction) < 1e-12f) {
        log::EngineError(std::string("PhysicsWorld::") + where + ": direction is zero; no hit");
        return false;
    }
    if (maxDistance < 0.0f) {
        log::EngineError(std::string("PhysicsWorld::") + where + ": negative distance " +
                         std::to_string(maxDistance) + "; no hit");
        return false;
    }
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    // A distance of exactly zero gives no hit and, unlike a negative one, no error in the log.
    return maxDistance > 0.0f;
}

}  // namespace

std::optional<RayHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance, std::uint32_t layerMask,
                                            bool hitTriggers) const {
    auto hits = CastRay(origin, direction, maxDistance, layerMask, hitTriggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RayHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                             float maxDistance, std::uint32_t layerMask,
                                             bool hitTriggers) const {
    return CastRay(origin, direction, maxDistance, layerMask, hitTriggers, true);
}

std::vector<RayHit> PhysicsWorld::CastRay(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                          std::uint32_t layerMask, bool hitTriggers,
                                          bool all) const {
    std::vector<RayHit> out;
    // maxDistance is a by-value parameter that CheckRay shortens through its reference. The code
    // below must use the shortened value, because Bullet's hit fractions are relative to that ray.
    if (!CheckRay(origin, direction, maxDistance, all ? "RaycastAll" : "Raycast")) return out;
    glm::vec3 dir = glm::normalize(direction);
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * maxDistance);
    RayCollector<Impl, Impl::Side> collector(*impl_, layerMask, hitTriggers, all);
    impl_->world.rayTest(from, to, collector);
    for (const auto& h : collector.hits) {
        // One collider can report several hits, such as the triangles of a mesh. Only its nearest
        // is kept: with a ray of 40, fractions 0.5 and 0.25 mean distances 20 and 10, and the
        // entry at 10 stays.
        auto same = std::find_if(out.begin(), out.end(), [&](const RayHit& r) {
            return r.collider == h.side.collider->id;
        });
        float distance = h.fraction * maxDistance;
        if (same != out.end() && same->distance <= distance) continue;
        RayHit hit;
        hit.collider = h.side.collider->id;
        hit.body = h.side.body->id;
        hit.userId = h.side.body->user;
        hit.distance = distance;
        hit.point = origin + dir * distance;
        hit.normal = ToGlm(h.normal);
        if (same != out.end()) {
            *same = hit;
        } else {
            out.push_back(hit);
        }
    }
    std::sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
        // Equal distances are settled by collider id, so the result does not depend on the order
        // in which Bullet visited the objects.
        return a.distance != b.distance ? a.distance < b.distance : a.collider < b.collider;
    });
    return out;
}

std::vector<OverlapHit> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius,
                                                    std::uint32_t layerMask,
                                                    bool hitTriggers) const {
    std::vector<OverlapHit> out;
    if (!Finite(center) || !Finite(radius) || radius <= 0.0f) {
        log::EngineError("PhysicsWorld::OverlapSphere: centre " + Str(center) + " / radius " +
                         std::to_string(radius) + " invalid; no hits");
        return out;
    }
    // The probe is a temporary object that is never added to the world, so it raises no events and
    // PairAllowed is not asked about it; layers and triggers are filtered by Queryable instead.
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));

    struct Collector : btCollisionWorld::ContactResultCallback {
        const Impl& impl;
        const btCollisionObject* probe;
        std::uint32_t mask;
        bool hitTriggers;
        std::vector<Impl::Side> found;
        Collector(const Impl& i, const btCollisionObject* p, std::uint32_t m, bool t)
            : impl(i), probe(p), mask(m), hitTriggers(t) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl.Queryable(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                                  mask, hitTriggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int index0, const btCollisionObjectWrapper* w1, int,
                                 int index1) override {
            // Uses the same slop as ComputeEvents, so a query and the contact events agree on what
            // counts as touching.
            if (cp.getDistance() > kContactSlop) return 0;
            // Bullet may pass the probe as either object, so the other side has to be picked by
            // comparing pointers, together with the index that belongs to it.
            bool otherIsFirst = w0->getCollisionObject() != probe;
            Impl::Side s = otherIsFirst ? Impl::Resolve(w0->getCollisionObject(), index0)
                                        : Impl::Resolve(w1->getCollisionObject(), index1);
            if (s.collider != nullptr) found.push_back(s);
            return 0;
        }
    } collector(*impl_, &probe, layerMask, hitTriggers);
    impl_->world.contactTest(&probe, collector);

    for (const Impl::Side& s : collector.found) {
        out.push_back({s.collider->id, s.body->id, s.body->user});
    }
    // A collider can be found once per contact point. Sorting by id puts duplicates next to each
    // other, as std::unique needs, and gives the result a fixed order.
    std::sort(out.begin(), out.end(),
              [](const OverlapHit& a, const OverlapHit& b) { return a.collider < b.collider; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const OverlapHit& a, const OverlapHit& b) {
                              return a.collider == b.collider;
                          }),
              out.end());
    return out;
}

std::size_t PhysicsWorld::BodyCount() const {
    return impl_->bodies.size();
}

// Objects added directly to this world carry none of our tags, so Describe finds no body for them:
// PairAllowed turns down their pairs and queries pass them over.
btDiscreteDynamicsWorld& PhysicsWorld::Native() {
    return impl_->world;
}

}  // namespace sh
