// Bodies and colliders: building them from descriptions, their Bullet objects, their
// membership of the world, and the PhysicsWorld calls that place, move and configure them.
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/physics/WorldData.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace sh {

namespace physics_internal {

// Formats a vector for log messages; the validation code below uses it to show the rejected value.
std::string Str(glm::vec3 v) {
    return "(" + FixedText(v.x) + ", " + FixedText(v.y) + ", " + FixedText(v.z) + ")";
}

// Bad input is logged and replaced by a harmless value so the caller never has to handle a
// half-made body.
glm::quat CleanRotation(glm::quat q, const std::string& where) {
    // A NaN component makes the length NaN, and NaN < 1e-6 is false, so the finiteness test is
    // needed beside the length test. The division below then has a usable length: (2, 0, 0, 0)
    // becomes (1, 0, 0, 0).
    float len = glm::length(q);
    if (!IsFinite(q) || len < 1e-6f) {
        log::EngineError(where + ": rotation is not a valid quaternion; using identity");
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    return q / len;
}

// One bad component discards the whole vector: (3, NaN, 1) comes back as (0, 0, 0), not as (3, 0,
// 1).
glm::vec3 CleanVector(glm::vec3 v, const std::string& where, const char* what) {
    if (!IsFinite(v)) {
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
    // Reached by a value outside the three enumerators, such as one cast from an integer. With no
    // default label, compilers can warn when a new kind is added but not named here.
    return "?";
}

// The dispatcher's manifold list also holds the speculative manifolds made for swept bodies;
// they describe where a body is about to be, not what it touches, so the event pass skips them.

}  // namespace physics_internal

using namespace physics_internal;

// The factories only fill in a description and leave the other fields at their defaults. Nothing
// is checked here; BuildCollider does that when the shape is attached to a body.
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

// Height is the full height from tip to tip, caps included. BuildCollider subtracts the two radii
// to get the cylinder length that Bullet expects.
ShapeDesc ShapeDesc::Capsule(float radius, float height, glm::vec3 offset) {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.radius = radius;
    d.height = height;
    d.offset = offset;
    return d;
}

// Both arrays are taken by value and moved into the description, so a caller that passes
// temporaries or moved vectors pays for no copy here.
ShapeDesc ShapeDesc::Mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
    ShapeDesc d;
    d.kind = ShapeKind::TriangleMesh;
    d.vertices = std::move(vertices);
    d.indices = std::move(indices);
    return d;
}

PhysicsWorld::Impl::Impl(glm::vec3 gravity)
    : dispatcher(&config),
      world(&dispatcher, &broadphase, &solver, &config),
      gravity(ToBt(gravity)) {
    // The filter gets its pointer back to this object before it is installed, so it can look up
    // state from the first pair it is asked about. Objects join the world with group and mask -1,
    // which leaves the choice of pairs to this callback.
    filter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(this->gravity);
    // Sleeping and static objects keep their boxes; teleports refresh them explicitly.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet holds raw pointers to the rigid bodies and collision objects, so they leave the world
    // while both sides still exist. Disabled bodies are in the map too; RemoveFromWorld copes with
    // those that are already out.
    for (auto& [id, body] : bodies) RemoveFromWorld(*body);
}

// An unknown id is a warning and a null result, not a failure, so callers have to test the
// pointer. The where argument is the bare method name, as the class name is added in the message.
PhysicsWorld::Impl::Body* PhysicsWorld::Impl::FindBody(BodyId id, const char* where) const {
    auto it = bodies.find(id);
    if (it == bodies.end()) {
        log::EngineWarning(std::string("PhysicsWorld::") + where + ": unknown body " +
                           std::to_string(id));
        return nullptr;
    }
    return it->second.get();
}

PhysicsWorld::Impl::Collider* PhysicsWorld::Impl::FindCollider(ColliderId id,
                                                               const char* where) const {
    auto it = colliders.find(id);
    if (it == colliders.end()) {
        log::EngineWarning(std::string("PhysicsWorld::") + where + ": unknown collider " +
                           std::to_string(id));
        return nullptr;
    }
    return it->second;
}

// Carries both ids, so a log line can be matched to the caller's own object through the user id.
std::string PhysicsWorld::Impl::Name(const Body& b) {
    return "body " + std::to_string(b.id) + " (user " + std::to_string(b.user) + ")";
}

// Maps a Bullet object back to our collider and body. The user index says what the user pointer
// points at: a Collider for an object of its own, a Body for a rigid body. It has to be tested
// before the cast, since the pointer itself is untyped. An object with neither tag gives an empty
// Side.
PhysicsWorld::Impl::Side PhysicsWorld::Impl::Resolve(const btCollisionObject* obj, int childIndex) {
    if (obj == nullptr) return {};
    if (obj->getUserIndex() == kColliderObjectTag) {
        auto* c = static_cast<Collider*>(obj->getUserPointer());
        return {c, c->body};
    }
    if (obj->getUserIndex() != kBodyObjectTag) return {};
    auto* b = static_cast<Body*>(obj->getUserPointer());
    if (b->solid.empty()) return {nullptr, b};
    // RebuildSolid adds compound children in the order of b.solid, so child 2 of the compound is
    // b.solid[2]. With a single collider there is no compound and the index means nothing here;
    // that case, like an index out of range, uses the first solid collider.
    if (b->compound && childIndex >= 0 && childIndex < static_cast<int>(b->solid.size())) {
        return {b->solid[childIndex], b};
    }
    return {b->solid.front(), b};
}

// Needs no child index because it reports just the body and whether the object is a trigger. Solid
// colliders of one body share the same answer, so this suits decisions made for a whole object.
PhysicsWorld::Impl::ObjectInfo PhysicsWorld::Impl::Describe(const btCollisionObject* obj) {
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

// Validates one description and builds its shape, plus a collision object for triggers and meshes.
// It neither registers the collider nor adds it to the world; the caller does both. The body's
// rigid body must exist already, since friction and restitution are copied from it. A rejection is
// logged, returns null and uses up no collider id.
std::unique_ptr<PhysicsWorld::Impl::Collider> PhysicsWorld::Impl::BuildCollider(
    Body& body, const ShapeDesc& d, const std::string& where) {
    auto reject = [&](const std::string& why) {
        log::EngineError(where + ": collider rejected on " + Name(body) + ": " + why);
        return nullptr;
    };
    if (!IsFinite(d.offset)) return reject("offset " + Str(d.offset) + " is not finite");
    float rotLen = glm::length(d.rotation);
    if (!IsFinite(d.rotation) || rotLen < 1e-6f) return reject("rotation is not a quaternion");

    auto c = std::make_unique<Collider>();
    c->body = &body;
    c->kind = d.kind;
    c->trigger = d.trigger;
    c->enabled = d.enabled;
    // The rotation is divided by its length, checked above, so descriptions may hold quaternions
    // that are not unit length.
    c->local = btTransform(ToBt(d.rotation / rotLen), ToBt(d.offset));

    switch (d.kind) {
        case ShapeKind::Box: {
            glm::vec3 h = d.halfExtents;
            if (!IsFinite(h) || h.x <= 0.0f || h.y <= 0.0f || h.z <= 0.0f) {
                return reject("box half extents " + Str(h) + " must be positive");
            }
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            float minHalf = std::min({h.x, h.y, h.z});
            // The margin lives inside the box; a thin pane needs a thinner one.
            box->setMargin(std::min(kDefaultBoxMargin, 0.2f * minHalf));
            // The largest sphere around the centre that fits inside the box, which UpdateCcd uses
            // to size the swept sphere. For half extents (1, 1, 0.05) it is 0.05, and the margin
            // above is capped at 0.2 * 0.05 = 0.01.
            c->innerRadius = minHalf;
            c->shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere:
            if (!IsFinite(d.radius) || d.radius <= 0.0f) {
                return reject("sphere radius " + FixedText(d.radius) + " must be positive");
            }
            c->shape = std::make_unique<btSphereShape>(d.radius);
            c->innerRadius = d.radius;
            break;
        case ShapeKind::Capsule: {
            if (!IsFinite(d.radius) || d.radius <= 0.0f || !IsFinite(d.height)) {
                return reject("capsule radius " + FixedText(d.radius) + " / height " +
                              FixedText(d.height) + " must be positive");
            }
            // A capsule shorter than its two caps is a sphere.
            float cylinder = std::max(0.0f, d.height - 2.0f * d.radius);
            // Bullet takes the distance between the cap centres, not the full height. Radius 0.5
            // and height 2 give a cylinder of 1; radius 0.5 and height 0.8 would give -0.2, which
            // is raised to 0 and leaves a sphere of radius 0.5.
            c->shape = std::make_unique<btCapsuleShape>(d.radius, cylinder);
            c->innerRadius = d.radius;
            break;
        }
        case ShapeKind::TriangleMesh: {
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
            // Bullet follows the indices without checking them, so one past the end would read
            // outside the vertex array. With 4 vertices the highest accepted index is 3.
            for (std::size_t i = 0; i < d.indices.size(); ++i) {
                if (d.indices[i] >= d.vertices.size()) {
                    return reject("triangle mesh index " + std::to_string(i) + " = " +
                                  std::to_string(d.indices[i]) + " is past the " +
                                  std::to_string(d.vertices.size()) + " vertices");
                }
            }
            c->meshVertices.reserve(d.vertices.size() * 3);
            for (std::size_t i = 0; i < d.vertices.size(); ++i) {
                if (!IsFinite(d.vertices[i])) {
                    return reject("triangle mesh vertex " + std::to_string(i) + " is not finite");
                }
                c->meshVertices.insert(c->meshVertices.end(),
                                       {d.vertices[i].x, d.vertices[i].y, d.vertices[i].z});
            }
            c->meshIndices.assign(d.indices.begin(), d.indices.end());
            // The index array keeps pointers into meshIndices and meshVertices and copies nothing.
            // Both vectors belong to the collider and must not be resized or freed while the shape
            // exists. The strides are one triangle of three ints and one vertex of three
            // btScalars.
            c->meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(c->meshIndices.size() / 3), c->meshIndices.data(),
                static_cast<int>(3 * sizeof(int)), static_cast<int>(d.vertices.size()),
                c->meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
            c->shape = std::make_unique<btBvhTriangleMeshShape>(c->meshArray.get(), true);
            break;
        }
    }

    if (c->trigger || c->kind == ShapeKind::TriangleMesh) {
        c->object = std::make_unique<btCollisionObject>();
        c->object->setCollisionShape(c->shape.get());
        // The collider lives on the heap behind a unique_ptr, so this pointer stays good when
        // ownership moves into the body's list.
        c->object->setUserPointer(c.get());
        c->object->setUserIndex(kColliderObjectTag);
        c->object->setFriction(body.rb->getFriction());
        c->object->setRestitution(body.rb->getRestitution());
        body.hasOwnObjects = true;
    }
    c->id = nextCollider++;
    return c;
}

// Rebuilds the rigid shape from the enabled colliders that have no object of their own. Must run
// after a solid collider is added, removed, enabled or disabled, because Bullet's shape and
// b.solid would otherwise disagree. The body's pose stays the same as callers see it; what may
// move is the rigid body's own origin.
void PhysicsWorld::Impl::RebuildSolid(Body& b) {
    // Read first, since comLocal and the rigid body's transform change below and the pose has to
    // be the one from before.
    btTransform pose = b.Pose();
    b.solid.clear();
    for (auto& c : b.colliders) {
        if (c->enabled && !c->OwnObject()) b.solid.push_back(c.get());
    }
    std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
    btCollisionShape* shape = &emptyShape;
    b.comLocal = btTransform::getIdentity();
    if (b.solid.size() == 1) {
        shape = b.solid.front()->shape.get();
        // A single collider is used directly, without a compound, and the rigid body's origin
        // moves to the collider's centre. Bullet takes that origin as the centre of mass. For an
        // unrotated body at (5, 0, 0) whose collider has offset (0, 1, 0), the rigid body sits at
        // (5, 1, 0). With several colliders the origin stays at the body's own origin and the
        // children carry the offsets.
        b.comLocal = b.solid.front()->local;
    } else if (b.solid.size() > 1) {
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solid.size()));
        for (Collider* c : b.solid) b.compound->addChildShape(c->local, c->shape.get());
        shape = b.compound.get();
    }
    b.comInverse = b.comLocal.inverse();
    b.rb->setCollisionShape(shape);
    btTransform t = pose * b.comLocal;
    b.rb->setWorldTransform(t);
    // Setting both transforms keeps the shift of the origin from being taken for motion.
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

void PhysicsWorld::Impl::UpdateMass(Body& b) {
    btRigidBody& rb = *b.rb;
    if (b.kind == BodyKind::Dynamic) {
        btVector3 inertia(0, 0, 0);
        // Without a solid shape the inertia stays zero, which Bullet turns into zero inverse
        // inertia: the body still has mass and can fall, but torques don't turn it. A solid cube
        // with half extents 0.5 and mass 6 gets 6 / 12 * (1 + 1) = 1 about each axis.
        if (b.HasSolid()) rb.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
        rb.setMassProps(b.mass, inertia);
    } else {
        rb.setMassProps(0, btVector3(0, 0, 0));
    }
    rb.updateInertiaTensor();
    // setMassProps itself sets the static flag for zero mass and clears it otherwise, so the flags
    // are worked out after it. Without this a kinematic body, which also has zero mass, would be
    // left marked as static.
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kind == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    rb.setAngularFactor(b.freezeRotation && b.kind == BodyKind::Dynamic ? 0.0f : 1.0f);
    // Has to follow setMassProps: Bullet stores gravity as a force, computed from the mass at the
    // time of the call.
    ApplyGravity(b);
}

void PhysicsWorld::Impl::UpdateCcd(Body& b) {
    // Compound shapes get no swept integration from the solver, so only single-collider
    // bodies sweep; thrown items are that.
    if (b.kind == BodyKind::Dynamic && b.ccd && b.solid.size() == 1) {
        float r = b.solid.front()->innerRadius;
        // Sweeping starts when the motion in one step exceeds half the inner radius. For a sphere
        // of radius 0.1 that is 0.05 per step, and the swept sphere has radius 0.09, slightly
        // smaller than the shape. Zero in both fields, as below, turns sweeping off.
        b.rb->setCcdMotionThreshold(0.5f * r);
        b.rb->setCcdSweptSphereRadius(0.9f * r);
    } else {
        b.rb->setCcdMotionThreshold(0.0f);
        b.rb->setCcdSweptSphereRadius(0.0f);
    }
}

void PhysicsWorld::Impl::ApplyGravity(Body& b) {
    btRigidBody& rb = *b.rb;
    if (b.kind == BodyKind::Dynamic && b.gravity) {
        // The flag stops Bullet from putting the world's gravity on the body when it is added or
        // when the world's gravity changes. Setting the vector to zero alone would not last.
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(gravity);
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Impl::ApplyActivation(Body& b) {
    // The forced form is needed because the plain setter refuses to leave DISABLE_DEACTIVATION, so
    // a body could not become able to sleep again. Resetting the timer gives a dynamic body its
    // full waiting time before it sleeps. Static bodies keep the state that Bullet gave them.
    if (b.kind == BodyKind::Kinematic || (b.kind == BodyKind::Dynamic && !b.canSleep)) {
        b.rb->forceActivationState(DISABLE_DEACTIVATION);
    } else if (b.kind == BodyKind::Dynamic) {
        b.rb->forceActivationState(ACTIVE_TAG);
        b.rb->setDeactivationTime(0);
    }
}

// Does nothing for an object already in the world or a collider that is part of the rigid shape.
// Flags and pose are set anew on each insertion, as the body may have changed while the object was
// out.
void PhysicsWorld::Impl::AddOwnObject(Body& b, Collider& c) {
    if (c.inWorld || !c.OwnObject()) return;
    int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    // The objects of a dynamic body count as kinematic too: they are placed by code that follows
    // the body, not moved by the solver.
    flags |= b.kind == BodyKind::Static ? btCollisionObject::CF_STATIC_OBJECT
                                        : btCollisionObject::CF_KINEMATIC_OBJECT;
    c.object->setCollisionFlags(flags);
    c.object->setWorldTransform(b.Pose() * c.local);
    c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
    world.addCollisionObject(c.object.get(), -1, -1);
    // Triggers watch sleeping and static bodies too, so they never sleep themselves.
    if (c.trigger || b.kind != BodyKind::Static) {
        c.object->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        c.object->forceActivationState(ISLAND_SLEEPING);
    }
    c.inWorld = true;
}

void PhysicsWorld::Impl::RemoveOwnObject(Collider& c) {
    if (!c.inWorld) return;
    world.removeCollisionObject(c.object.get());
    c.inWorld = false;
}

// The rigid body goes in first, and activation and gravity are applied after it, because
// addRigidBody sets some of that state itself. Colliders that are disabled stay out until
// SetColliderEnabled brings them in.
void PhysicsWorld::Impl::AddToWorld(Body& b) {
    if (b.inWorld) return;
    world.addRigidBody(b.rb.get(), -1, -1);
    b.inWorld = true;
    ApplyActivation(b);
    ApplyGravity(b);
    for (auto& c : b.colliders) {
        if (c->enabled) AddOwnObject(b, *c);
    }
}

void PhysicsWorld::Impl::RemoveFromWorld(Body& b) {
    for (auto& c : b.colliders) RemoveOwnObject(*c);
    if (b.inWorld) world.removeRigidBody(b.rb.get());
    b.inWorld = false;
}

// Bullet drops the old proxy with its pairs and makes a new one, so the overlap filter is asked
// again. Without this, pairs accepted or refused earlier would keep the old answer.
void PhysicsWorld::Impl::RefreshProxies(Body& b) {
    if (!b.inWorld) return;
    world.refreshBroadphaseProxy(b.rb.get());
    for (auto& c : b.colliders) {
        if (c->inWorld) world.refreshBroadphaseProxy(c->object.get());
    }
}

// Moves triggers and meshes to the body's current pose. Disabled ones are moved as well, but the
// bounding box is updated just for those in the world, which have a proxy to update.
void PhysicsWorld::Impl::SyncOwnObjects(Body& b) {
    if (!b.hasOwnObjects) return;
    btTransform pose = b.Pose();
    for (auto& c : b.colliders) {
        if (!c->OwnObject()) continue;
        c->object->setWorldTransform(pose * c->local);
        if (c->inWorld) world.updateSingleAabb(c->object.get());
    }
}

// Takes the pose of the body, not of its centre of mass, and converts it with comLocal. Without
// teleport the interpolation transform keeps the old pose, and Bullet derives a kinematic body's
// velocity from the difference; that is how it pushes dynamic bodies.
void PhysicsWorld::Impl::SetPoseInternal(Body& b, const btTransform& pose, bool teleport) {
    btTransform t = pose * b.comLocal;
    b.rb->setWorldTransform(t);
    // A teleport must not look like motion to the kinematic velocity estimate.
    if (teleport) b.rb->setInterpolationWorldTransform(t);
    if (b.inWorld) {
        // Automatic box updates are off for sleeping and static objects, so without this call
        // queries and pairs would still use the old place.
        world.updateSingleAabb(b.rb.get());
        if (b.kind == BodyKind::Dynamic) b.rb->activate(true);
    }
    SyncOwnObjects(b);
}

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(glm::vec3 gravity)
    : impl_(std::make_unique<Impl>(CleanVector(gravity, "PhysicsWorld", "gravity"))) {}

// Defined here because the header only forward-declares Impl, and unique_ptr needs the complete
// type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// Builds the whole body before it joins the world: rigid body, pose, colliders, rigid shape with
// mass, then registration and insertion. Bad values are replaced and rejected shapes left out, so
// a valid id is returned in those cases too.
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
    if (!IsFinite(b.mass) || b.mass <= 0.0f) {
        // Logged for dynamic bodies alone, since UpdateMass gives the other kinds zero mass in
        // Bullet whatever is stored here.
        if (desc.kind == BodyKind::Dynamic) {
            log::EngineError(where + ": mass " + FixedText(desc.mass) +
                             " must be positive; using 1");
        }
        b.mass = 1.0f;
    }
    b.gravity = desc.gravity;
    b.freezeRotation = desc.freezeRotation;
    b.ccd = desc.continuousCollision;
    b.canSleep = desc.canSleep;

    // Starts with zero mass and the empty shape as placeholders; RebuildSolid below sets the real
    // ones. With no motion state, the transform set on the rigid body is the one Bullet uses.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &w.emptyShape, btVector3(0, 0, 0));
    // A non-finite value falls back to a default, while a finite one is brought into range:
    // friction -2 becomes 0, NaN becomes 0.5.
    info.m_friction = IsFinite(desc.friction) ? std::max(0.0f, desc.friction) : 0.5f;
    info.m_restitution = IsFinite(desc.restitution) ? std::clamp(desc.restitution, 0.0f, 1.0f) : 0;
    info.m_linearDamping =
        IsFinite(desc.linearDamping) ? std::clamp(desc.linearDamping, 0.0f, 1.0f) : 0.0f;
    info.m_angularDamping =
        IsFinite(desc.angularDamping) ? std::clamp(desc.angularDamping, 0.0f, 1.0f) : 0.05f;
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&b);
    b.rb->setUserIndex(kBodyObjectTag);
    btTransform pose(ToBt(CleanRotation(desc.rotation, where)),
                     ToBt(CleanVector(desc.position, where, "position")));
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);

    for (const ShapeDesc& shape : desc.shapes) {
        if (auto c = w.BuildCollider(b, shape, where)) {
            w.colliders[c->id] = c.get();
            b.colliders.push_back(std::move(c));
        }
    }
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
    // Exits are queued while the body and its colliders still exist. The id map holds raw collider
    // pointers, so its entries go before the body that owns the colliders.
    w.QueueExitsForBody(*b);
    w.RemoveFromWorld(*b);
    for (auto& c : b->colliders) w.colliders.erase(c->id);
    w.bodies.erase(id);
}

bool PhysicsWorld::HasBody(BodyId id) const {
    return impl_->bodies.count(id) != 0;
}

ColliderId PhysicsWorld::AddCollider(BodyId id, const ShapeDesc& shape) {
    Impl& w = *impl_;
    Impl::Body* b = w.FindBody(id, "AddCollider");
    if (b == nullptr) return kNoCollider;
    auto c = w.BuildCollider(*b, shape, "PhysicsWorld::AddCollider");
    if (!c) return kNoCollider;
    Impl::Collider& ref = *c;
    w.colliders[ref.id] = &ref;
    b->colliders.push_back(std::move(c));
    // The reference outlives the move above because just the owning pointer moved. A collider that
    // starts disabled is only registered; SetColliderEnabled puts it to use later.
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
    w.QueueExitsForCollider(*c);
    w.RemoveOwnObject(*c);
    bool solid = !c->OwnObject();
    // The rigid shape still points at the collider's shape until it is rebuilt without it.
    std::unique_ptr<Impl::Collider> owned;
    auto it = std::find_if(b.colliders.begin(), b.colliders.end(),
                           [&](const auto& p) { return p.get() == c; });
    // Holding the collider here keeps c and its shape alive until the function ends, past the
    // rebuild. Erasing from the vector keeps the order of the remaining colliders.
    owned = std::move(*it);
    b.colliders.erase(it);
    w.colliders.erase(id);
    if (solid) w.RebuildSolid(b);
    // Counted anew because others may remain: after a trigger is removed from a body that also has
    // a mesh, the mesh still needs syncing.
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
    // Set before the rebuild, which picks the solid colliders by this flag. On a body outside the
    // world the change is stored, and a trigger or mesh is inserted when AddToWorld runs.
    c->enabled = enabled;
    Impl::Body& b = *c->body;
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
    // Reports the collider's own flag, so it can be true while its body is disabled. An unknown id
    // gives false.
    return c && c->enabled;
}

void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
    Impl& w = *impl_;
    Impl::Body* b = w.FindBody(id, "SetBodyEnabled");
    if (b == nullptr || b->enabled == enabled) return;
    b->enabled = enabled;
    if (enabled) {
        w.AddToWorld(*b);
    } else {
        // Queued before the removal. The body stays in the map with its colliders, so enabling it
        // again needs no rebuild.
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
    // Zero is also what a body with user id 0 returns; HasBody tells the two apart.
    return b ? b->user : 0;
}

std::size_t PhysicsWorld::BodyCount() const {
    // Disabled bodies count too, as they stay in the map until destroyed.
    return impl_->bodies.size();
}

btDiscreteDynamicsWorld& PhysicsWorld::Native() {
    return impl_->world;
}

}  // namespace sh
