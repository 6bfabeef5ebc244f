// Queries: ray casts (nearest and all) and sphere overlaps over the world's enabled colliders.
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/physics/WorldData.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sh {

using namespace physics_internal;

// Answers ray casts and sphere overlaps with our own collider and body ids. Raycast and RaycastAll
// share CastRay, which validates the input, walks the broadphase with BoxAwareRay and gathers hits
// in a RayCollector, then merges them per collider and sorts them by distance. OverlapSphere
// instead runs Bullet's contact test with a temporary sphere. Both filter candidates through this
// function before any exact geometry test, so the layer mask and the trigger switch mean the same
// in each. Results hold ids and values rather than pointers into the world.
bool PhysicsWorld::Impl::Queryable(const btCollisionObject* obj, std::uint32_t mask,
                                   bool hitTriggers) const {
    ObjectInfo info = Describe(obj);
    if (info.body == nullptr) return false;
    if ((mask & LayerBit(info.body->layer)) == 0) return false;
    return hitTriggers || !info.trigger;
}

// Ray queries go through one collector; "closest" keeps shrinking the ray, "all" keeps it whole.
namespace {

// Takes hits from Bullet's ray test and from HitBox alike. In closest mode the list holds at most
// one hit; in "all" mode one collider may appear several times, once per mesh triangle for
// instance, and CastRay merges those.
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
        // For a compound Bullet puts the child index in the triangle field, and for a mesh the
        // triangle number. Without shape info, as for a plain box, the index is -1.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        SideT side = ImplT::Resolve(r.m_collisionObject, child);
        // Returning the unchanged fraction ignores this hit without shortening the ray.
        if (side.collider == nullptr) return m_closestHitFraction;
        // Only the rotation part of the transform is applied, since a normal is a direction and
        // must not be shifted by the object's position.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        m_collisionObject = r.m_collisionObject;
        if (all) {
            hits.push_back({side, r.m_hitFraction, n});
            return m_closestHitFraction;
        }
        // No comparison is needed, because both sources report only hits below the current closest
        // fraction. After a hit at 0.5, one at 0.7 is not reported, while one at 0.3 replaces it.
        m_closestHitFraction = r.m_hitFraction;
        hits.assign(1, {side, r.m_hitFraction, n});
        return r.m_hitFraction;
    }
};

// Walks the broadphase along the ray as Bullet's own ray test does, but meets boxes (walls,
// floors, furniture: nearly every shape in a house) with an exact slab test instead of the
// general convex cast, which was most of a ray's cost. A ray starting inside a box, and every
// other shape, goes to Bullet's own test.
struct BoxAwareRay : btBroadphaseRayCallback {
    btVector3 from, to;
    btTransform fromT, toT;
    btCollisionWorld::RayResultCallback& result;

    // The two points must differ, or normalising the direction divides by zero; CheckRay ensures
    // this by refusing a distance of 0.
    BoxAwareRay(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& r)
        : from(f), to(t), result(r) {
        fromT.setIdentity();
        fromT.setOrigin(from);
        toT.setIdentity();
        toT.setOrigin(to);
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            // Prepares the fields the broadphase reads for its bounding box tests. A direction of
            // (0, 0, -1) gives two very large inverses and -1, with only the last sign set; the
            // large value stands in for a division by zero.
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // As the direction has unit length, this is the ray's length in world units.
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than fraction 0, so the remaining objects are skipped.
        if (result.m_closestHitFraction == btScalar(0)) return false;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(obj->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = obj->getCollisionShape();
        // True from HitBox settles the object, whether hit or missed. The test looks at the
        // object's own shape, so a box inside a compound goes to Bullet's test.
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
            HitBox(*obj, *static_cast<const btBoxShape*>(shape)))
            return true;
        btCollisionWorld::rayTestSingle(fromT, toT, obj, shape, obj->getWorldTransform(), result);
        return true;
    }

    // False when Bullet's own test must answer (the ray starts inside the box).
    bool HitBox(const btCollisionObject& obj, const btBoxShape& box) {
        // In the box's own space its faces line up with the axes. The transform neither scales nor
        // bends the ray, so fractions found here also hold in the world.
        const btTransform toLocal = obj.getWorldTransform().inverse();
        const btVector3 a = toLocal * from;
        const btVector3 d = toLocal * to - a;
        const btVector3 half = box.getHalfExtentsWithMargin();
        // A start on the surface counts as inside.
        if (std::fabs(a.x()) <= half.x() && std::fabs(a.y()) <= half.y() &&
            std::fabs(a.z()) <= half.z())
            return false;
        // Each axis narrows the stretch of the ray that lies within the box. With half extents of
        // 1, a start of (-5, 0, 0) and a ray of (10, 0, 0), x gives 0.4 to 0.6 while y and z are
        // parallel and within. The hit is at 0.4 with normal -x.
        btScalar enter = 0, leave = 1;
        int axis = -1;
        btScalar side = 0;
        for (int i = 0; i < 3; ++i) {
            // Dividing by a component this small would give huge or undefined fractions, so the
            // axis only decides whether the ray can hit at all.
            if (std::fabs(d[i]) < btScalar(1e-12)) {
                if (std::fabs(a[i]) > half[i]) return true;  // parallel and outside: a miss
                continue;
            }
            btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
            // Along a negative direction the far face is met first.
            if (t0 > t1) std::swap(t0, t1);
            // The slab entered last is the face the ray strikes, and its normal points against the
            // ray.
            if (t0 > enter) enter = t0, axis = i, side = d[i] > 0 ? -1 : 1;
            leave = std::min(leave, t1);
            // Also covers a box behind the start, where leave drops below 0, and one beyond the
            // end, where enter passes 1.
            if (enter > leave) return true;
        }
        // With axis still -1 there is no entry face to take a normal from. In "all" mode the
        // closest fraction stays 1, so only a touch exactly at the ray's end is dropped by the
        // second test.
        if (axis < 0 || enter >= result.m_closestHitFraction) return true;
        btVector3 normal(0, 0, 0);
        normal[axis] = side;
        btCollisionWorld::LocalRayResult hit(&obj, nullptr,
                                             obj.getWorldTransform().getBasis() * normal, enter);
        result.addSingleResult(hit, true);
        return true;
    }
};

}  // namespace

namespace {

// Checks and caps the input for both ray casts. An infinite distance is accepted and cut to
// kMaxRayDistance, which is why only NaN is refused at first. A distance of exactly 0 gives no hit
// and no log entry.
bool CheckRay(glm::vec3 origin, glm::vec3 direction, float& maxDistance, const char* where) {
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
        log::EngineError(std::string("PhysicsWorld::") + where + ": origin " + Str(origin) +
                         " / direction " + Str(direction) + " / distance " +
                         FixedText(maxDistance) + " not finite; no hit");
        return false;
    }
    if (glm::length(direction) < 1e-12f) {
        log::EngineError(std::string("PhysicsWorld::") + where + ": direction is zero; no hit");
        return false;
    }
    if (maxDistance < 0.0f) {
        log::EngineError(std::string("PhysicsWorld::") + where + ": negative distance " +
                         FixedText(maxDistance) + "; no hit");
        return false;
    }
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    return maxDistance > 0.0f;
}

}  // namespace

std::optional<RayHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance, std::uint32_t layerMask,
                                            bool hitTriggers) const {
    auto hits = CastRay(origin, direction, maxDistance, layerMask, hitTriggers, false);
    // In closest mode CastRay returns at most one hit, so the front one is the answer.
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RayHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                             float maxDistance, std::uint32_t layerMask,
                                             bool hitTriggers) const {
    return CastRay(origin, direction, maxDistance, layerMask, hitTriggers, true);
}

// Returns one hit per collider, nearest first.
std::vector<RayHit> PhysicsWorld::CastRay(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                          std::uint32_t layerMask, bool hitTriggers,
                                          bool all) const {
    std::vector<RayHit> out;
    if (!CheckRay(origin, direction, maxDistance, all ? "RaycastAll" : "Raycast")) return out;
    // With a unit direction, distances are in world units however long the caller's vector was: a
    // fraction of 0.25 on a ray of 20 is a distance of 5.
    glm::vec3 dir = glm::normalize(direction);
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * maxDistance);
    RayCollector<Impl, Impl::Side> collector(*impl_, layerMask, hitTriggers, all);
    BoxAwareRay ray(from, to, collector);
    impl_->world.getBroadphase()->rayTest(from, to, ray);
    for (const auto& h : collector.hits) {
        auto same = std::find_if(out.begin(), out.end(), [&](const RayHit& r) {
            return r.collider == h.side.collider->id;
        });
        float distance = h.fraction * maxDistance;
        // Hits arrive in no fixed order. If a mesh is first met at 8 and then at 5, the entry is
        // overwritten; the other way round, the later hit is skipped.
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
    // Equal distances are ordered by collider id, so ties do not depend on the order of the
    // broadphase walk.
    std::sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider < b.collider;
    });
    return out;
}

// Finds the colliders touching a sphere, each listed once and in order of id. An invalid centre or
// radius is logged and gives an empty list.
std::vector<OverlapHit> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius,
                                                    std::uint32_t layerMask,
                                                    bool hitTriggers) const {
    std::vector<OverlapHit> out;
    if (!IsFinite(center) || !IsFinite(radius) || radius <= 0.0f) {
        log::EngineError("PhysicsWorld::OverlapSphere: centre " + Str(center) + " / radius " +
                         FixedText(radius) + " invalid; no hits");
        return out;
    }
    btSphereShape sphere(radius);
    // The probe is never added to the world, so it cannot cause contact events or be found by
    // other queries. It only has to live until contactTest returns.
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
            // This is the limit ComputeEvents uses as well, so a small gap counts as touching in
            // both places.
            if (cp.getDistance() > kContactSlop) return 0;
            // Bullet may hand over the probe on either side, so the other object is picked by
            // address and resolved with the index from its own side.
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
    std::sort(out.begin(), out.end(),
              [](const OverlapHit& a, const OverlapHit& b) { return a.collider < b.collider; });
    // A collider can be found once per contact point. Removing repeats works only on neighbours,
    // hence the sort before it: ids 7, 3, 7 become 3, 7, 7 and then 3, 7.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const OverlapHit& a, const OverlapHit& b) {
                              return a.collider == b.collider;
                          }),
              out.end());
    return out;
}
}  // namespace sh
