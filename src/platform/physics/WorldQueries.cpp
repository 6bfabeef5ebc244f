// Queries: ray casts (nearest and all) and sphere overlaps over the world's enabled colliders.
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/physics/WorldData.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sh {

using namespace physics_internal;

bool PhysicsWorld::Impl::Queryable(const btCollisionObject* obj, std::uint32_t mask,
                                   bool hitTriggers) const {
    ObjectInfo info = Describe(obj);
    if (info.body == nullptr) return false;
    if ((mask & LayerBit(info.body->layer)) == 0) return false;
    return hitTriggers || !info.trigger;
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
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        SideT side = ImplT::Resolve(r.m_collisionObject, child);
        if (side.collider == nullptr) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        m_collisionObject = r.m_collisionObject;
        if (all) {
            hits.push_back({side, r.m_hitFraction, n});
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        hits.assign(1, {side, r.m_hitFraction, n});
        return r.m_hitFraction;
    }
};

}  // namespace

namespace {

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
    if (!CheckRay(origin, direction, maxDistance, all ? "RaycastAll" : "Raycast")) return out;
    glm::vec3 dir = glm::normalize(direction);
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * maxDistance);
    RayCollector<Impl, Impl::Side> collector(*impl_, layerMask, hitTriggers, all);
    impl_->world.rayTest(from, to, collector);
    for (const auto& h : collector.hits) {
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
        return a.distance != b.distance ? a.distance < b.distance : a.collider < b.collider;
    });
    return out;
}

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
            if (cp.getDistance() > kContactSlop) return 0;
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
    out.erase(std::unique(out.begin(), out.end(),
                          [](const OverlapHit& a, const OverlapHit& b) {
                              return a.collider == b.collider;
                          }),
              out.end());
    return out;
}
}  // namespace sh
