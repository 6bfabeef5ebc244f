// Contact events: which pairs the broadphase may form, the pass after each step that turns
// Bullet's contact manifolds into enter/stay/exit events, and the exits owed by removals.
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/physics/WorldData.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sh {

using namespace physics_internal;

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

bool PhysicsWorld::Impl::PairAllowed(const btCollisionObject* o0,
                                     const btCollisionObject* o1) const {
    ObjectInfo i0 = Describe(o0);
    ObjectInfo i1 = Describe(o1);
    if (i0.body == nullptr || i1.body == nullptr || i0.body == i1.body) return false;
    if (!matrix.Collides(i0.body->layer, i1.body->layer)) return false;
    if (!i0.trigger && !i1.trigger) {
        if (!matrix.SolidContacts(i0.body->layer) || !matrix.SolidContacts(i1.body->layer))
            return false;
        return i0.body->kind == BodyKind::Dynamic || i1.body->kind == BodyKind::Dynamic;
    }
    return i0.body->kind != BodyKind::Static || i1.body->kind != BodyKind::Static;
}

btVector3 PhysicsWorld::Impl::EventVelocity(const Body& b) const {
    return b.kind == BodyKind::Dynamic ? b.eventVelocity : b.rb->getLinearVelocity();
}

ContactEvent PhysicsWorld::Impl::MakeEvent(ContactEventKind kind, const Pair& p,
                                           bool withContact) const {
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
    e.relativeVelocity = ToGlm(EventVelocity(*p.a->body) - EventVelocity(*p.b->body));
    if (withContact) {
        e.hasContact = true;
        e.point = ToGlm(p.point);
        e.normal = ToGlm(p.normal);
    }
    return e;
}

ContactEventKind PhysicsWorld::Impl::ExitKind(const Pair& p) {
    return p.Trigger() ? ContactEventKind::TriggerExit : ContactEventKind::CollisionExit;
}

template <typename Pred>
void PhysicsWorld::Impl::QueueExits(Pred involves) {
    std::erase_if(touching, [&](const Pair& p) {
        if (!involves(p)) return false;
        pendingExits.push_back(MakeEvent(ExitKind(p), p, false));
        return true;
    });
}

void PhysicsWorld::Impl::QueueExitsForBody(const Body& b) {
    QueueExits([&](const Pair& p) { return p.a->body == &b || p.b->body == &b; });
}

void PhysicsWorld::Impl::QueueExitsForCollider(const Collider& c) {
    QueueExits([&](const Pair& p) { return p.a == &c || p.b == &c; });
}

// Bullet keeps a pair's old contact points from step to step and only drops one once it has
// drifted past a breaking distance, measured along the normal it was found with. A trigger
// that the player left sideways, or stands just outside, could hold on to such a point for
// good. Nothing pushes on trigger pairs, so nothing is lost by finding their points afresh.
// The sweep's own manifolds are left alone: they are dropped at the next step anyway, and one
// may still name a body destroyed since (a pane broken by the throw that hit it).
void PhysicsWorld::Impl::ForgetTriggerContacts() {
    const auto& predictive = world.PredictiveManifolds();
    btDispatcher* d = world.getDispatcher();
    for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        if (predictive.size() > 0 && predictive.findLinearSearch2(m) >= 0) continue;
        if (Describe(m->getBody0()).trigger || Describe(m->getBody1()).trigger) m->clearManifold();
    }
}

void PhysicsWorld::Impl::ComputeEvents() {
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
        int best = 0;
        float bestDistance = m->getContactPoint(0).getDistance();
        for (int k = 1; k < points; ++k) {
            float dist = m->getContactPoint(k).getDistance();
            if (dist < bestDistance) {
                bestDistance = dist;
                best = k;
            }
        }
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
            p.a = s1.collider;
            p.b = s0.collider;
            p.point = pt.getPositionWorldOnA();
            p.normal = -pt.m_normalWorldOnB;
        }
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
    while (i < touching.size() || j < current.size()) {
        if (j == current.size() || (i < touching.size() && touching[i].key < current[j].key)) {
            events.push_back(MakeEvent(ExitKind(touching[i]), touching[i], false));
            ++i;
        } else if (i == touching.size() || current[j].key < touching[i].key) {
            const Pair& p = current[j];
            events.push_back(MakeEvent(
                p.Trigger() ? ContactEventKind::TriggerEnter : ContactEventKind::CollisionEnter, p,
                true));
            ++j;
        } else {
            if (current[j].Trigger()) {
                events.push_back(MakeEvent(ContactEventKind::TriggerStay, current[j], true));
            }
            ++i;
            ++j;
        }
    }
    touching.swap(current);
}

const std::vector<ContactEvent>& PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    w.events.clear();
    if (!std::isfinite(dt) || dt < 0.0f) {
        log::EngineError("PhysicsWorld::Step: time step " + FixedText(dt) +
                         " is not a finite non-negative number; nothing simulated");
        return w.events;
    }
    if (dt == 0.0f) return w.events;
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
    w.ForgetTriggerContacts();
    // Exactly one step of dt: no fixed-step accumulator, no interpolation.
    w.world.stepSimulation(dt, 0);
    const auto& predictive = w.world.PredictiveManifolds();
    for (int i = 0; i < predictive.size(); ++i) {
        const btCollisionObject* obj = predictive[i]->getBody0();
        if (obj->getUserIndex() == kBodyObjectTag) {
            static_cast<Impl::Body*>(obj->getUserPointer())->swept = true;
        }
    }
    for (auto& [id, body] : w.bodies) {
        if (body->hasOwnObjects && body->kind == BodyKind::Dynamic && body->inWorld &&
            body->rb->isActive()) {
            w.SyncOwnObjects(*body);
        }
    }
    w.ComputeEvents();
    return w.events;
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const {
    return impl_->events;
}
}  // namespace sh
