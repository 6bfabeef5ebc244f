/*
 * Mirrors scene objects into a PhysicsWorld and carries the results back. Enabling a Rigidbody or
 * Collider creates world bodies and shapes, and PhysicsScene keeps the maps between component
 * handles and world ids that the rest relies on. A step pushes transforms and layers into the
 * world, advances it, writes dynamic poses back, and then hands contact events to components. Ray
 * casts and overlap tests first refresh the world, then turn the ids they get back into live
 * components. Handlers may destroy or disable objects, so handles are resolved again at the point
 * of use, and ids of removed colliders stay known until their exit events have gone out.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace sh {

SH_REFLECT(Rigidbody, "Rigidbody") {
    r.Field("mass", &Rigidbody::mass);
    r.Field("useGravity", &Rigidbody::useGravity);
    r.Field("isKinematic", &Rigidbody::isKinematic);
    r.Field("freezeRotation", &Rigidbody::freezeRotation);
    r.Field("continuous", &Rigidbody::continuous);
    r.Field("drag", &Rigidbody::drag);
    r.Field("angularDrag", &Rigidbody::angularDrag);
}
SH_REFLECT(Collider, "Collider") {
    r.Field("isTrigger", &Collider::isTrigger);
    r.Field("center", &Collider::center);
    r.Field("friction", &Collider::friction);
    r.Field("bounciness", &Collider::bounciness);
}
SH_REFLECT(BoxCollider, "BoxCollider") {
    r.Field("size", &BoxCollider::size);
}
SH_REFLECT(SphereCollider, "SphereCollider") {
    r.Field("radius", &SphereCollider::radius);
}
SH_REFLECT(CapsuleCollider, "CapsuleCollider") {
    r.Field("radius", &CapsuleCollider::radius);
    r.Field("height", &CapsuleCollider::height);
}
SH_REFLECT(MeshCollider, "MeshCollider") {
    r.Field("vertices", &MeshCollider::vertices);
    r.Field("indices", &MeshCollider::indices);
}

// ---- the system ---------------------------------------------------------------------------

class PhysicsScene {
public:
    // The synced fields hold the pose and layer last agreed between the scene object and the
    // world. SyncToWorld compares against them to find what the game changed, so code that moves
    // one side must update them too.
    struct Body {
        BodyId id = kNoBody;
        Handle object;     // the object the body follows
        Handle rigidbody;  // none for a static body made for colliders
        Vec3 syncedPosition{0};
        Quat syncedRotation = Identity();
        int syncedLayer = 0;
        std::vector<Handle> colliders;
    };
    // Outlives the collider in the world: after removal the record stays until the next step's
    // exits are dispatched, so an event with the old id still leads to its component and object.
    struct ColliderRecord {
        Handle collider;
        Handle object;
        BodyId body = kNoBody;
        bool trigger = false;
    };

    PhysicsWorld world;
    // A body here is also listed in one of the two maps below: bodyOfRigidbody if it was made for
    // a Rigidbody, staticBodyOfObject if it was made for loose colliders. Creation and release
    // must update both places together.
    std::unordered_map<BodyId, Body> bodies;
    std::map<uint64_t, BodyId> bodyOfRigidbody;     // rigidbody handle key -> body
    std::map<uint64_t, BodyId> staticBodyOfObject;  // object handle key -> body
    std::map<uint64_t, ColliderId> colliderIds;     // collider handle key -> id
    std::unordered_map<ColliderId, ColliderRecord> colliders;
    std::vector<ColliderId> retired;  // removed ids kept until their exits were delivered

    // Packs the index into the high 32 bits and the generation into the low 32, so index 5 with
    // generation 2 gives 0x0000000500000002. Handles that share an index but differ in generation
    // get different keys.
    static uint64_t Key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }

    // The pointer survives insertions, since unordered_map does not move its elements, but it
    // dangles once that body is erased.
    Body* BodyFor(BodyId id) {
        auto it = bodies.find(id);
        return it == bodies.end() ? nullptr : &it->second;
    }

    // Returns the existing body if there is one, so it does not matter whether the Rigidbody or
    // one of its colliders is enabled first. Component fields are read here once; later changes
    // reach the world through the setters.
    BodyId EnsureRigidBody(Rigidbody& rb) {
        if (auto it = bodyOfRigidbody.find(Key(rb.GetHandle())); it != bodyOfRigidbody.end())
            return it->second;
        Transform* t = rb.transform();
        BodyDesc desc;
        desc.kind = rb.isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
        // A zero or negative mass becomes 1 in the world while the component's field keeps its
        // value.
        desc.mass = rb.mass > 0 ? rb.mass : 1.f;
        desc.position = t->position();
        desc.rotation = t->rotation();
        desc.gravity = rb.useGravity;
        desc.freezeRotation = rb.freezeRotation;
        desc.continuousCollision = rb.continuous;
        // Damping is limited to 0..1, so a drag of 3 acts as 1.
        desc.linearDamping = std::clamp(rb.drag, 0.f, 1.f);
        desc.angularDamping = std::clamp(rb.angularDrag, 0.f, 1.f);
        desc.layer = uint32_t(rb.gameObject()->layer());
        desc.userId = Key(rb.gameObject()->GetHandle());
        const BodyId id = world.CreateBody(desc);
        Body b;
        b.id = id;
        b.object = rb.gameObject()->GetHandle();
        b.rigidbody = rb.GetHandle();
        b.syncedPosition = desc.position;
        b.syncedRotation = desc.rotation;
        b.syncedLayer = int(desc.layer);
        bodies[id] = b;
        bodyOfRigidbody[Key(rb.GetHandle())] = id;
        return id;
    }

    // One static body serves all colliders on the same object that have no live Rigidbody above
    // them. It is made on first need and goes away in ReleaseIfEmpty with its last collider.
    BodyId EnsureStaticBody(GameObject& o) {
        if (auto it = staticBodyOfObject.find(Key(o.GetHandle())); it != staticBodyOfObject.end())
            return it->second;
        BodyDesc desc;
        desc.kind = BodyKind::Static;
        desc.position = o.transform()->position();
        desc.rotation = o.transform()->rotation();
        desc.layer = uint32_t(o.layer());
        desc.userId = Key(o.GetHandle());
        const BodyId id = world.CreateBody(desc);
        Body b;
        b.id = id;
        b.object = o.GetHandle();
        b.syncedPosition = desc.position;
        b.syncedRotation = desc.rotation;
        b.syncedLayer = o.layer();
        bodies[id] = b;
        staticBodyOfObject[Key(o.GetHandle())] = id;
        return id;
    }

    // Picks the body from the hierarchy as it is now, builds the shape, and registers the new id
    // in three places: colliderIds, colliders and the body's own list. DetachCollider and
    // ReleaseRigidBody undo this.
    void AttachCollider(Collider& c) {
        // A collider may already have been attached by Rigidbody::OnEnable before its own OnEnable
        // runs; a second attach must not give it a second shape.
        if (colliderIds.count(Key(c.GetHandle()))) return;
        Rigidbody* rb = c.attachedRigidbody();
        BodyId body;
        GameObject* bodyObject;
        if (rb) {
            body = EnsureRigidBody(*rb);
            bodyObject = rb->gameObject();
        } else {
            body = EnsureStaticBody(*c.gameObject());
            bodyObject = c.gameObject();
        }
        ShapeDesc shape = c.Shape();
        if (bodyObject != c.gameObject()) {
            // The collider sits on a child: place its shape in the body's frame.
            // Bodies carry no scale, so the offset is measured in world units from the body's
            // position, not in the (possibly scaled) local space of the body's object.
            const Quat toBody = glm::inverse(bodyObject->transform()->rotation());
            // With the body's object at (2,0,0), unrotated and scaled by 2, a child at local
            // (1,0,0) with a zero center lies at world (4,0,0), so its offset is (2,0,0). This
            // replaces the offset set by Shape, which is relative to the collider's own object.
            const Vec3 centre = Vec3(c.transform()->LocalToWorld() * Vec4(c.center, 1.f));
            shape.offset = toBody * (centre - bodyObject->transform()->position());
            shape.rotation = glm::normalize(toBody * c.transform()->rotation());
        }
        shape.trigger = c.isTrigger;
        const ColliderId id = world.AddCollider(body, shape);
        if (id == kNoCollider) {
            log::EngineWarning("physics: the collider of " + c.Path() + " was refused (see above)");
            // Drops a static body that was made just for this collider. A body that belongs to a
            // Rigidbody or still has other colliders is kept.
            ReleaseIfEmpty(body);
            return;
        }
        colliderIds[Key(c.GetHandle())] = id;
        colliders[id] =
            ColliderRecord{c.GetHandle(), c.gameObject()->GetHandle(), body, c.isTrigger};
        bodies[body].colliders.push_back(c.GetHandle());
    }

    // Does nothing for a collider that is not attached, so it may be called twice, as happens when
    // OnDestroy follows OnDisable.
    void DetachCollider(const Collider& c) {
        auto it = colliderIds.find(Key(c.GetHandle()));
        if (it == colliderIds.end()) return;
        const ColliderId id = it->second;
        colliderIds.erase(it);
        const BodyId body = colliders[id].body;
        world.RemoveCollider(id);
        // The entry in colliders is left in place on purpose: the world reports the exits of a
        // removed collider in the next step, and Dispatch needs the record to find who to tell.
        retired.push_back(id);
        if (Body* b = BodyFor(body)) {
            auto& list = b->colliders;
            list.erase(std::remove(list.begin(), list.end(), c.GetHandle()), list.end());
            // Must come last, since it may erase the Body that b and list refer to. A Rigidbody's
            // body stays even with no colliders left.
            if (!b->rigidbody) ReleaseIfEmpty(body);
        }
    }

    void ReleaseIfEmpty(BodyId body) {
        Body* b = BodyFor(body);
        if (!b || !b->colliders.empty() || b->rigidbody) return;
        staticBodyOfObject.erase(Key(b->object));
        world.DestroyBody(body);
        bodies.erase(body);
    }

    // Needs isActiveAndEnabled() to be false for this Rigidbody already. Otherwise the attach at
    // the end would find it again through attachedRigidbody and build a new body for it. Colliders
    // may also land on a live Rigidbody further up instead of a static body.
    void ReleaseRigidBody(const Rigidbody& rb) {
        auto it = bodyOfRigidbody.find(Key(rb.GetHandle()));
        if (it == bodyOfRigidbody.end()) return;
        const BodyId id = it->second;
        bodyOfRigidbody.erase(it);
        Body* b = BodyFor(id);
        // A copy, because the body and its list are erased below while the handles are still
        // needed for attaching again.
        std::vector<Handle> attached = b ? b->colliders : std::vector<Handle>{};
        for (Handle h : attached) {
            // The colliderIds entry has to go before the collider is attached again, or
            // AttachCollider would take it for a duplicate and return. The collider then gets a
            // new id, while the old one waits in retired for its exits.
            for (auto cit = colliderIds.begin(); cit != colliderIds.end(); ++cit) {
                if (colliders[cit->second].collider == h) {
                    retired.push_back(cit->second);
                    colliderIds.erase(cit);
                    break;
                }
            }
        }
        world.DestroyBody(id);
        bodies.erase(id);
        // Colliders that stay live on a live object become static level geometry.
        for (Handle h : attached)
            if (Collider* c = ResolveAs<Collider>(h); c && c->isActiveAndEnabled())
                AttachCollider(*c);
    }

    // Layer changes take effect at once, for queries too: checked on every query, and only
    // walked when some object's layer changed since the last walk.
    void SyncLayers() {
        const uint64_t changes = GameObject::LayerChanges();
        if (changes == layerChangesSeen) return;
        layerChangesSeen = changes;
        for (auto& [id, b] : bodies) {
            GameObject* o = ResolveAs<GameObject>(b.object);
            if (o && o->layer() != b.syncedLayer) {
                world.SetLayer(id, uint32_t(o->layer()));
                b.syncedLayer = o->layer();
            }
        }
    }

    // Before queries, poses are brought up to date once per frame: walking every body's
    // hierarchy on each ray would cost more than the rays themselves.
    void SyncForQuery(int64_t frame) {
        if (frame == queriedFrame) {
            SyncLayers();
            return;
        }
        queriedFrame = frame;
        SyncToWorld();
    }
    // No frame has this number, so a query in frame 0 also gets its full pass.
    int64_t queriedFrame = -1;
    uint64_t layerChangesSeen = ~uint64_t(0);

    // Game code moved objects, changed layers or body settings: bring the world up to date.
    void SyncToWorld() {
        // The loop below carries layers across as well, so the next SyncLayers can return at once
        // unless a layer changes after this point.
        layerChangesSeen = GameObject::LayerChanges();
        // Bodies share ancestors (a room's walls, a door's leaf and frame): one pose pass
        // computes each ancestor once.
        Transform::PosePass poses;
        for (auto& [id, b] : bodies) {
            GameObject* o = ResolveAs<GameObject>(b.object);
            if (!o) continue;
            const Vec3 p = poses.Position(*o->transform());
            const Quat q = poses.Rotation(*o->transform());
            if (o->layer() != b.syncedLayer) {
                world.SetLayer(id, uint32_t(o->layer()));
                b.syncedLayer = o->layer();
            }
            // A dynamic body's pose is written back after the step, so any change the game made
            // must reach the world now or it is undone (a slowly turning hand would shed its
            // item). Others can let tiny changes add up until they count.
            const bool changed = world.Kind(id) == BodyKind::Dynamic
                                     ? (p != b.syncedPosition || q != b.syncedRotation)
                                     : (glm::length(p - b.syncedPosition) > 1e-5f ||
                                        std::fabs(glm::dot(q, b.syncedRotation)) < 1.f - 1e-6f);
            if (changed) {
                // A kinematic body is moved so that it pushes dynamic bodies on its way; the
                // others are teleported to the new pose.
                if (world.Kind(id) == BodyKind::Kinematic)
                    world.MoveKinematic(id, p, q);
                else
                    world.SetPose(id, p, q);
                b.syncedPosition = p;
                b.syncedRotation = q;
            }
        }
    }

    // Static and kinematic bodies are skipped because the game owns their poses.
    void SyncFromWorld() {
        for (auto& [id, b] : bodies) {
            if (world.Kind(id) != BodyKind::Dynamic) continue;
            GameObject* o = ResolveAs<GameObject>(b.object);
            if (!o) continue;
            const Vec3 p = world.Position(id);
            const Quat q = world.Rotation(id);
            o->transform()->SetPosition(p);
            o->transform()->SetRotation(q);
            // Read back from the transform instead of storing p and q. Going through parent
            // transforms can round the values, and the exact comparison for dynamic bodies in
            // SyncToWorld would take that for a move made by the game.
            b.syncedPosition = o->transform()->position();
            b.syncedRotation = o->transform()->rotation();
        }
    }

    // Null both for an unknown id and for a collider that has been destroyed, so callers must
    // check. A retired id still resolves while its component lives, for example when it was only
    // disabled.
    Collider* ColliderOf(ColliderId id) {
        auto it = colliders.find(id);
        return it == colliders.end() ? nullptr : ResolveAs<Collider>(it->second.collider);
    }
    GameObject* ObjectOfCollider(ColliderId id) {
        auto it = colliders.find(id);
        return it == colliders.end() ? nullptr : ResolveAs<GameObject>(it->second.object);
    }
};

namespace {

// The objects a contact is told about: the collider's object, and the body's object when the
// collider sits on a child of it. Handles, since a callback on one may remove the other.
std::vector<Handle> ReceiverHandles(PhysicsScene& s, ColliderId id) {
    std::vector<Handle> out;
    GameObject* o = s.ObjectOfCollider(id);
    if (o) out.push_back(o->GetHandle());
    auto it = s.colliders.find(id);
    if (it != s.colliders.end()) {
        // The record keeps the body it was attached to. If that body has been released since, only
        // the collider's own object is told.
        if (auto* b = s.BodyFor(it->second.body)) {
            GameObject* bo = ResolveAs<GameObject>(b->object);
            // When the collider sits on the body's own object both are the same, and adding it
            // twice would run its handlers twice.
            if (bo && bo != o) out.push_back(bo->GetHandle());
        }
    }
    return out;
}

// Collects handles before the first call, because a handler may add or remove components or
// destroy the object; o is not touched after that. Each component is checked just before its turn,
// so one disabled by an earlier handler is skipped.
template <class Fn>
void Deliver(Engine& engine, GameObject* o, const char* what, Fn fn) {
    std::vector<Handle> comps;
    for (auto& c : o->components()) comps.push_back(c->GetHandle());
    for (Handle h : comps) {
        Component* c = ResolveAs<Component>(h);
        if (!c || !c->enabled()) continue;
        engine.Guard(c, what, [&] { fn(*c); });
    }
}

}  // namespace

PhysicsSystem::PhysicsSystem(Engine& engine)
    : engine_(engine), scene_(std::make_unique<PhysicsScene>()) {}

PhysicsSystem::~PhysicsSystem() {
    // The engine was given a raw pointer in AddSystem, so it has to be withdrawn before this
    // object is gone.
    engine_.RemoveSystem(this);
}

// The order matters: the world must see the game's moves before it steps, and transforms must hold
// the new poses before handlers read them.
void PhysicsSystem::OnPhysicsStep(Engine&, float dt) {
    PhysicsScene& s = *scene_;
    s.SyncToWorld();
    const std::vector<ContactEvent> events = s.world.Step(dt);
    // Only removals made before this step have had their exits in it; those made by the
    // callbacks below owe theirs to the next step and keep their mapping until then.
    std::vector<ColliderId> delivered;
    // A collider removed by a handler in step 5 enters the fresh retired list, has its exits in
    // step 6, and loses its record at the end of step 6.
    delivered.swap(s.retired);
    s.SyncFromWorld();
    for (const ContactEvent& e : events) Dispatch(e);
    for (ColliderId id : delivered) s.colliders.erase(id);
}

// Tells both sides of a contact, A first. Each side's receivers are the collider's object and, if
// different, the body's object.
void PhysicsSystem::Dispatch(const ContactEvent& e) {
    PhysicsScene& s = *scene_;
    Collider* a = s.ColliderOf(e.colliderA);
    Collider* b = s.ColliderOf(e.colliderB);
    // Kept as handles because the handlers run for side A may destroy either collider before side
    // B is told.
    const Handle ha = a ? a->GetHandle() : Handle{}, hb = b ? b->GetHandle() : Handle{};
    const bool exit =
        e.kind == ContactEventKind::TriggerExit || e.kind == ContactEventKind::CollisionExit;
    auto side = [&](ColliderId self, Handle otherHandle, Vec3 relative) {
        for (Handle oh : ReceiverHandles(s, self)) {
            GameObject* o = ResolveAs<GameObject>(oh);
            if (!o) continue;
            // A destroyed other side still ends the contact; its exit names nobody.
            Collider* other = ResolveAs<Collider>(otherHandle);
            // Checked again for each receiver: if a handler on the first one destroyed the other
            // collider, an enter or stay is not passed on to the second.
            if (!other && !exit) return;
            switch (e.kind) {
                case ContactEventKind::TriggerEnter:
                    Deliver(engine_, o, "OnTriggerEnter", [&](Component& c) {
                        // Resolved at each call, so a component whose predecessor destroyed the
                        // other collider gets what the handle yields now, not an old pointer.
                        c.OnTriggerEnter(ResolveAs<Collider>(otherHandle));
                    });
                    break;
                case ContactEventKind::TriggerStay:
                    Deliver(engine_, o, "OnTriggerStay", [&](Component& c) {
                        c.OnTriggerStay(ResolveAs<Collider>(otherHandle));
                    });
                    break;
                case ContactEventKind::TriggerExit:
                    Deliver(engine_, o, "OnTriggerExit", [&](Component& c) {
                        c.OnTriggerExit(ResolveAs<Collider>(otherHandle));
                    });
                    break;
                case ContactEventKind::CollisionEnter:
                case ContactEventKind::CollisionExit: {
                    Collision col;
                    col.collider = other;
                    col.gameObject = other ? other->gameObject() : nullptr;
                    col.rigidbody = other ? other->attachedRigidbody() : nullptr;
                    col.relativeVelocity = relative;
                    col.hasContact = e.hasContact;
                    col.point = e.point;
                    col.normal = e.normal;
                    if (e.kind == ContactEventKind::CollisionEnter)
                        Deliver(engine_, o, "OnCollisionEnter",
                                [&](Component& c) { c.OnCollisionEnter(col); });
                    else
                        Deliver(engine_, o, "OnCollisionExit",
                                [&](Component& c) { c.OnCollisionExit(col); });
                    break;
                }
            }
        }
    };
    side(e.colliderA, hb, e.relativeVelocity);
    // The event holds A's velocity minus B's, so B's side needs the opposite sign. If A hits a
    // resting B at (0,0,5), A's handlers read (0,0,5) and B's read (0,0,-5).
    side(e.colliderB, ha, -e.relativeVelocity);
}

// Calling it again returns the system already installed. The returned reference relies on the
// engine holding on to the shared pointer, as the local one ends here.
PhysicsSystem& PhysicsSystem::Install(Engine& engine) {
    if (PhysicsSystem* existing = Of(engine)) return *existing;
    auto system = std::make_shared<PhysicsSystem>(engine);
    engine.Install<PhysicsSystem>(system);
    engine.AddSystem(system.get());
    return *system;
}

PhysicsSystem* PhysicsSystem::Of(Engine& engine) {
    return engine.Get<PhysicsSystem>();
}

PhysicsWorld& PhysicsSystem::world() {
    return scene_->world;
}

std::optional<RaycastHit> PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, uint32_t layerMask,
                                                 bool hitTriggers) {
    PhysicsScene& s = *scene_;
    s.SyncForQuery(Time::frameCount(engine_));
    auto hit = s.world.Raycast(origin, direction, maxDistance, layerMask, hitTriggers);
    if (!hit) return std::nullopt;
    RaycastHit out;
    out.collider = s.ColliderOf(hit->collider);
    // A hit whose component no longer resolves counts as no hit; the ray is not continued past it.
    if (!out.collider) return std::nullopt;
    out.rigidbody = out.collider->attachedRigidbody();
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = hit->distance;
    return out;
}

// Hits keep the order in which the world returned them, and those without a live component are
// left out.
std::vector<RaycastHit> PhysicsSystem::RaycastAll(const Vec3& origin, const Vec3& direction,
                                                  float maxDistance, uint32_t layerMask,
                                                  bool hitTriggers) {
    PhysicsScene& s = *scene_;
    s.SyncForQuery(Time::frameCount(engine_));
    std::vector<RaycastHit> out;
    for (const auto& hit :
         s.world.RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers)) {
        RaycastHit h;
        h.collider = s.ColliderOf(hit.collider);
        if (!h.collider) continue;
        h.rigidbody = h.collider->attachedRigidbody();
        h.point = hit.point;
        h.normal = hit.normal;
        h.distance = hit.distance;
        out.push_back(h);
    }
    return out;
}

// Runs the full pass whatever the frame. It does not mark the frame as queried, so a first query
// afterwards still does its own pass.
void PhysicsSystem::SyncTransforms() {
    scene_->SyncToWorld();
}

// Gives one entry per collider hit, so an object with several colliders can be represented more
// than once.
std::vector<Collider*> PhysicsSystem::OverlapSphere(const Vec3& center, float radius,
                                                    uint32_t layerMask, bool hitTriggers) {
    PhysicsScene& s = *scene_;
    s.SyncForQuery(Time::frameCount(engine_));
    std::vector<Collider*> out;
    for (const auto& hit : s.world.OverlapSphere(center, radius, layerMask, hitTriggers))
        if (Collider* c = s.ColliderOf(hit.collider)) out.push_back(c);
    return out;
}

// ---- components ---------------------------------------------------------------------------

namespace {
PhysicsScene* SceneIfAny(const Component& c) {
    Engine* e = c.gameObject() ? c.gameObject()->engine() : nullptr;
    PhysicsSystem* s = e ? PhysicsSystem::Of(*e) : nullptr;
    return s ? &s->scene() : nullptr;
}
// A nonzero result also proves that the scene exists, which is why the callers below use
// SceneIfAny without checking it again.
BodyId BodyOf(const Rigidbody& rb) {
    PhysicsScene* s = SceneIfAny(rb);
    if (!s) return kNoBody;
    auto it = s->bodyOfRigidbody.find(PhysicsScene::Key(rb.GetHandle()));
    return it == s->bodyOfRigidbody.end() ? kNoBody : it->second;
}
}  // namespace

void Rigidbody::OnEnable() {
    PhysicsScene* s = SceneIfAny(*this);
    if (!s) return;
    s->EnsureRigidBody(*this);
    // Colliders already live on this object or below move onto the new body.
    std::vector<Collider*> found;
    // Goes down the hierarchy but stops at inactive children and at children with a live Rigidbody
    // of their own, whose colliders belong to that one. Matches are gathered first and moved
    // afterwards.
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        for (Collider* c : o->GetComponents<Collider>())
            if (c->isActiveAndEnabled() && c->attachedRigidbody() == this) found.push_back(c);
        for (auto& child : o->children())
            if (Rigidbody* own = child->GetComponent<Rigidbody>();
                child->activeInHierarchy() && !(own && own->isActiveAndEnabled()))
                walk(child.get());
    };
    walk(gameObject());
    for (Collider* c : found) {
        // Without the detach, AttachCollider would see the collider as attached and leave it on
        // its old body. Colliders not attached yet pass through this unchanged.
        s->DetachCollider(*c);
        s->AttachCollider(*c);
    }
}

void Rigidbody::OnDisable() {
    if (PhysicsScene* s = SceneIfAny(*this)) s->ReleaseRigidBody(*this);
}
void Rigidbody::OnDestroy() {
    OnDisable();
}

Vec3 Rigidbody::velocity() const {
    const BodyId id = BodyOf(*this);
    return id ? SceneIfAny(*this)->world.LinearVelocity(id) : Vec3(0);
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (const BodyId id = BodyOf(*this)) SceneIfAny(*this)->world.SetLinearVelocity(id, v);
}

// Without a body, as when the component is disabled, the force is dropped and not saved for later.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    const BodyId id = BodyOf(*this);
    if (!id) return;
    PhysicsWorld& w = SceneIfAny(*this)->world;
    switch (mode) {
        case ForceMode::Force:
            w.AddForce(id, force);
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels the division by it in the solver: an acceleration of
            // 10 on mass 2 becomes a force of 20, which again gives 10. The world's mass is used,
            // as it may differ from the field.
            w.AddForce(id, force * w.Mass(id));
            break;
        case ForceMode::Impulse:
            w.AddImpulse(id, force);
            break;
        case ForceMode::VelocityChange:
            // The same for an instant change: 3 units per second on mass 4 is an impulse of 12.
            w.AddImpulse(id, force * w.Mass(id));
            break;
    }
}

// The field is set even without a body, so the value holds when EnsureRigidBody makes one. Writing
// the field alone does not reach an existing body, since SyncToWorld carries only pose and layer.
// The two setters below work the same way.
void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
    if (const BodyId id = BodyOf(*this)) SceneIfAny(*this)->world.SetGravityEnabled(id, on);
}

void Rigidbody::SetKinematic(bool on) {
    isKinematic = on;
    if (const BodyId id = BodyOf(*this)) SceneIfAny(*this)->world.SetKinematic(id, on);
}

void Rigidbody::SetFreezeRotation(bool on) {
    freezeRotation = on;
    if (const BodyId id = BodyOf(*this)) SceneIfAny(*this)->world.SetFreezeRotation(id, on);
}

bool Rigidbody::IsSleeping() const {
    const BodyId id = BodyOf(*this);
    return id && SceneIfAny(*this)->world.IsSleeping(id);
}

void Rigidbody::MovePosition(const Vec3& p) {
    transform()->SetPosition(p);
    if (const BodyId id = BodyOf(*this)) {
        PhysicsScene* s = SceneIfAny(*this);
        s->world.MoveKinematic(id, p, transform()->rotation());
        // Recording the pose here keeps the next SyncToWorld from seeing the move as new and
        // sending it again.
        s->bodies[id].syncedPosition = p;
        s->bodies[id].syncedRotation = transform()->rotation();
    }
}

Rigidbody* Collider::attachedRigidbody() const {
    // A disabled (or dying) Rigidbody has no body: its colliders are static geometry or ride
    // with the next live body up the hierarchy.
    for (GameObject* o = gameObject(); o; o = o->parent())
        if (Rigidbody* rb = o->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::OnEnable() {
    if (PhysicsScene* s = SceneIfAny(*this)) s->AttachCollider(*this);
}
void Collider::OnDisable() {
    if (PhysicsScene* s = SceneIfAny(*this)) s->DetachCollider(*this);
}
void Collider::OnDestroy() {
    OnDisable();
}

namespace {
// A mirrored object has a negative scale, which would otherwise turn extents and radii negative.
Vec3 AbsScale(const Transform* t) {
    return glm::abs(t->lossyScale());
}
}  // namespace

ShapeDesc BoxCollider::Shape() const {
    const Vec3 s = AbsScale(transform());
    // A size of 1 under scale 3 gives a half extent of 1.5. A flat box, with a size of 0 on one
    // axis, still gets 0.001 there, so it keeps some thickness.
    ShapeDesc d = ShapeDesc::Box(glm::max(size * s * 0.5f, Vec3(1e-3f)), center * s);
    d.trigger = isTrigger;
    return d;
}

ShapeDesc SphereCollider::Shape() const {
    const Vec3 s = AbsScale(transform());
    // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1,2,3) becomes
    // 1.5.
    ShapeDesc d =
        ShapeDesc::Sphere(std::max(1e-3f, radius * std::max({s.x, s.y, s.z})), center * s);
    d.trigger = isTrigger;
    return d;
}

ShapeDesc CapsuleCollider::Shape() const {
    const Vec3 s = AbsScale(transform());
    const float r = std::max(1e-3f, radius * std::max(s.x, s.z));
    // The height includes both caps, so it cannot be less than twice the radius. Radius 0.5 and
    // height 2 under scale (3,1,1) give radius 1.5 and height 3, which is a sphere.
    ShapeDesc d = ShapeDesc::Capsule(r, std::max(2 * r, height * s.y), center * s);
    d.trigger = isTrigger;
    return d;
}

ShapeDesc MeshCollider::Shape() const {
    // The signed scale is used here, unlike in the other shapes, so a mirrored object gets
    // mirrored vertices.
    const Vec3 s = transform()->lossyScale();
    std::vector<glm::vec3> v;
    v.reserve(vertices.size());
    for (const Vec3& p : vertices) v.push_back(p * s);
    std::vector<uint32_t> idx;
    for (int32_t i : indices)
        if (i >= 0 && size_t(i) < vertices.size()) idx.push_back(uint32_t(i));
    // Cuts the count to a multiple of three, so 8 indices become 6.
    idx.resize(idx.size() / 3 * 3);
    ShapeDesc d = ShapeDesc::Mesh(std::move(v), std::move(idx));
    d.trigger = isTrigger;
    return d;
}

}  // namespace sh
