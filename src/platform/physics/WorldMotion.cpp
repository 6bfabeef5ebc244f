// Placement, motion and per-body switches of existing bodies: poses and kinematic moves,
// velocities and forces, mass, kind, gravity, rotation lock, sweeping, sleep, layers.
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/physics/WorldData.h"

#include <cmath>
#include <string>

namespace sh {

using namespace physics_internal;

// Reads and changes bodies that already exist, each addressed by id. Per-body calls start with
// FindBody; on null a getter returns a neutral fallback and a setter does nothing. Callers deal in
// body poses, while Bullet holds the rigid body's own transform, so reads go through Pose() and
// writes end in SetPoseInternal. Velocity, force, mass, gravity and layer setters also wake a
// dynamic body, since a sleeping one would not respond. Changes that affect which pairs may form,
// such as kind, layer or layer matrix, also re-enter the body into the world or refresh its
// proxies.
glm::vec3 PhysicsWorld::Position(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "Position");
    // With one solid collider centred at (0, 1, 0), the rigid body sits one unit above the body's
    // origin; Pose() takes that offset off again, so callers never see it.
    return b ? ToGlm(b->Pose().getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::Rotation(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "Rotation");
    // glm's constructor takes w first, so this fallback is the identity rotation.
    return b ? ToGlm(b->Pose().getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Teleports a body of any kind. A non-finite position refuses the whole call, rotation included,
// while a bad rotation is replaced by CleanRotation and the move still happens.
void PhysicsWorld::SetPose(BodyId id, glm::vec3 position, glm::quat rotation) {
    Impl::Body* b = impl_->FindBody(id, "SetPose");
    if (b == nullptr) return;
    if (!IsFinite(position)) {
        log::EngineError("PhysicsWorld::SetPose: position " + Str(position) + " for " +
                         Impl::Name(*b) + " is not finite; ignored");
        return;
    }
    glm::quat q = CleanRotation(rotation, "PhysicsWorld::SetPose " + Impl::Name(*b));
    impl_->SetPoseInternal(*b, btTransform(ToBt(q), ToBt(position)), true);
}

// Reads the current rotation back and passes both to SetPose, so the same checks and the same
// teleport apply.
void PhysicsWorld::SetPosition(BodyId id, glm::vec3 position) {
    Impl::Body* b = impl_->FindBody(id, "SetPosition");
    if (b == nullptr) return;
    SetPose(id, position, ToGlm(b->Pose().getRotation()));
}

void PhysicsWorld::SetRotation(BodyId id, glm::quat rotation) {
    Impl::Body* b = impl_->FindBody(id, "SetRotation");
    if (b == nullptr) return;
    SetPose(id, ToGlm(b->Pose().getOrigin()), rotation);
}

// Moves a kinematic body without the teleport flag. A body of another kind is still moved, with a
// warning and as a teleport.
void PhysicsWorld::MoveKinematic(BodyId id, glm::vec3 position, glm::quat rotation) {
    Impl::Body* b = impl_->FindBody(id, "MoveKinematic");
    if (b == nullptr) return;
    if (b->kind != BodyKind::Kinematic) {
        log::EngineWarning("PhysicsWorld::MoveKinematic: " + Impl::Name(*b) + " is " +
                           KindName(b->kind) + ", not kinematic; teleporting instead");
    }
    if (!IsFinite(position)) {
        log::EngineError("PhysicsWorld::MoveKinematic: position " + Str(position) + " for " +
                         Impl::Name(*b) + " is not finite; ignored");
        return;
    }
    glm::quat q = CleanRotation(rotation, "PhysicsWorld::MoveKinematic " + Impl::Name(*b));
    impl_->SetPoseInternal(*b, btTransform(ToBt(q), ToBt(position)),
                           b->kind != BodyKind::Kinematic);
}

glm::vec3 PhysicsWorld::LinearVelocity(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "LinearVelocity");
    return b ? ToGlm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
}

// Other kinds are ignored without a log. Unlike AddImpulse, a non-finite vector does not cancel
// the call: CleanVector's replacement is set instead.
void PhysicsWorld::SetLinearVelocity(BodyId id, glm::vec3 velocity) {
    Impl::Body* b = impl_->FindBody(id, "SetLinearVelocity");
    if (b == nullptr || b->kind != BodyKind::Dynamic) return;
    b->rb->setLinearVelocity(ToBt(
        CleanVector(velocity, "PhysicsWorld::SetLinearVelocity " + Impl::Name(*b), "velocity")));
    // Setting a velocity does not wake a Bullet body, and a sleeping one is not moved, so without
    // this the new velocity would lie idle.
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
    // Bullet's angular factor does not limit a velocity that is set directly, so the rotation lock
    // has to be enforced here.
    b->rb->setAngularVelocity(b->freezeRotation ? btVector3(0, 0, 0) : v);
    b->rb->activate(true);
}

// Changes the velocity at once, by impulse / mass: an impulse of 10 on a mass of 2 adds 5.
// Non-finite input is refused, as it would spread into the velocity and then the pose.
void PhysicsWorld::AddImpulse(BodyId id, glm::vec3 impulse) {
    Impl::Body* b = impl_->FindBody(id, "AddImpulse");
    if (b == nullptr || b->kind != BodyKind::Dynamic) return;
    if (!IsFinite(impulse)) {
        log::EngineError("PhysicsWorld::AddImpulse: impulse " + Str(impulse) + " for " +
                         Impl::Name(*b) + " is not finite; ignored");
        return;
    }
    b->rb->activate(true);
    b->rb->applyCentralImpulse(ToBt(impulse));
}

// The force adds up with others until the next step, after which Bullet clears it, so a lasting
// push needs a call before each step. A force of 10 on a mass of 2 over a step of 0.1 adds 0.5 to
// the velocity.
void PhysicsWorld::AddForce(BodyId id, glm::vec3 force) {
    Impl::Body* b = impl_->FindBody(id, "AddForce");
    if (b == nullptr || b->kind != BodyKind::Dynamic) return;
    if (!IsFinite(force)) {
        log::EngineError("PhysicsWorld::AddForce: force " + Str(force) + " for " + Impl::Name(*b) +
                         " is not finite; ignored");
        return;
    }
    b->rb->activate(true);
    b->rb->applyCentralForce(ToBt(force));
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Impl::Body* b = impl_->FindBody(id, "SetMass");
    if (b == nullptr) return;
    if (!IsFinite(mass) || mass <= 0.0f) {
        log::EngineError("PhysicsWorld::SetMass: mass " + FixedText(mass) + " for " +
                         Impl::Name(*b) + " must be positive; ignored");
        return;
    }
    // Stored for every kind, so a kinematic body keeps its mass for when SetKinematic makes it
    // dynamic and calls UpdateMass again.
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
    // Read before the removal, so that a body which was out of the world is not put into it by a
    // change of kind.
    bool wasInWorld = b->inWorld;
    // Bullet files static, kinematic and dynamic bodies apart when they are added, and the pair
    // filter depends on the kind: leave and re-enter the world.
    w.RemoveFromWorld(*b);
    b->kind = kind;
    w.UpdateMass(*b);
    w.UpdateCcd(*b);
    // Bullet works out a kinematic body's velocity from the gap between this transform and the
    // current one. A leftover gap of 0.5 would read as a speed of 5 over a step of 0.1, so the gap
    // is closed.
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    // Only the switch to kinematic clears the velocities here; the switch to dynamic leaves them
    // as they are.
    if (kind == BodyKind::Kinematic) {
        b->rb->setLinearVelocity(btVector3(0, 0, 0));
        b->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (wasInWorld) w.AddToWorld(*b);
}

void PhysicsWorld::SetGravityEnabled(BodyId id, bool enabled) {
    Impl::Body* b = impl_->FindBody(id, "SetGravityEnabled");
    if (b == nullptr) return;
    b->gravity = enabled;
    impl_->ApplyGravity(*b);
    // A body asleep in mid-air with gravity off would otherwise keep hanging there once gravity is
    // back on.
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
    // A factor of 0 stops torques and contacts from turning the body, but leaves any spin it
    // already has, which is why the angular velocity is cleared as well.
    b->rb->setAngularFactor(frozen && b->kind == BodyKind::Dynamic ? 0.0f : 1.0f);
    if (frozen) b->rb->setAngularVelocity(btVector3(0, 0, 0));
}

bool PhysicsWorld::FreezeRotation(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "FreezeRotation");
    return b && b->freezeRotation;
}

void PhysicsWorld::SetContinuousCollision(BodyId id, bool enabled) {
    Impl::Body* b = impl_->FindBody(id, "SetContinuousCollision");
    if (b == nullptr) return;
    b->ccd = enabled;
    impl_->UpdateCcd(*b);
}

// Reports whether Bullet will sweep the body, not the ccd flag that was asked for: a motion
// threshold of 0 turns the sweep off.
bool PhysicsWorld::ContinuousCollision(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "ContinuousCollision");
    return b && b->rb->getCcdMotionThreshold() > 0.0f;
}

// A body that Bullet merely marks as ready to sleep is still being simulated and counts as awake.
bool PhysicsWorld::IsSleeping(BodyId id) const {
    Impl::Body* b = impl_->FindBody(id, "IsSleeping");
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
    // Must be written before the proxies are refreshed, because PairAllowed reads the layer from
    // the body.
    b->layer = layer;
    // New proxies are paired through the filter again right away.
    impl_->RefreshProxies(*b);
    // A body asleep on a floor that its new layer no longer touches has to wake in order to fall.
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
    if (impl_->matrix == matrix) return;
    impl_->matrix = matrix;
    // The filter is asked when a pair forms, so existing pairs would go on under the old rules.
    // The new matrix is stored first because PairAllowed reads it during the refresh.
    for (auto& [id, body] : impl_->bodies) impl_->RefreshProxies(*body);
}

void PhysicsWorld::SetLayersCollide(std::uint32_t a, std::uint32_t b, bool collides) {
    // Works on a copy: if the stored matrix were edited in place, SetLayerMatrix would find the
    // two equal and skip the refresh.
    LayerMatrix m = impl_->matrix;
    m.SetCollides(a, b, collides);
    SetLayerMatrix(m);
}

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(impl_->gravity);
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    impl_->gravity = ToBt(CleanVector(gravity, "PhysicsWorld::SetGravity", "gravity"));
    // Bullet passes this on to active bodies only and knows nothing of our per-body gravity flag,
    // so ApplyGravity has to run after it for every body.
    impl_->world.setGravity(impl_->gravity);
    for (auto& [id, body] : impl_->bodies) {
        impl_->ApplyGravity(*body);
        if (body->inWorld && body->kind == BodyKind::Dynamic) body->rb->activate(true);
    }
}

}  // namespace sh
