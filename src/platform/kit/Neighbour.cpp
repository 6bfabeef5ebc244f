/*
 * Connects the scene to the neighbour's mind. Each fixed step advances a private clock, tests
 * sight, hands the gathered facts to the state machine's Tick, turns the returned action into a
 * goal point, plans a path there and moves the body along it. Noises come in through a per-engine
 * list of enabled neighbours and wait in a flag until the next step reads them. Start has to build
 * the mind first; until then noises and steps are ignored and the state reads as Patrol. Plan and
 * Walk share the path, the corner index and the arrival flag, which must stay in agreement.
 */
#include "platform/kit/Neighbour.h"

#include "platform/core/Numbers.h"
#include "platform/kit/Damage.h"
#include "platform/kit/KitNavigation.h"
#include "platform/kit/KitQueries.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace sh {

SH_REFLECT(Neighbour, "Neighbour") {
    r.Field("waypoints", &Neighbour::waypoints);
    r.Field("player", &Neighbour::player);
    r.Field("viewDistance", &Neighbour::viewDistance);
    r.Field("viewAngle", &Neighbour::viewAngle);
    r.Field("eyeHeight", &Neighbour::eyeHeight);
    r.Field("attackReach", &Neighbour::attackReach);
    r.Field("attackDamage", &Neighbour::attackDamage);
    r.Field("attackCooldown", &Neighbour::attackCooldown);
    r.Field("walkSpeed", &Neighbour::walkSpeed);
    r.Field("chaseSpeed", &Neighbour::chaseSpeed);
    r.Field("turnSpeed", &Neighbour::turnSpeed);
    r.Field("investigateSeconds", &Neighbour::investigateSeconds);
    r.Field("searchSeconds", &Neighbour::searchSeconds);
    r.Field("forgetPlayerAfter", &Neighbour::forgetPlayerAfter);
    r.Field("waypointRadius", &Neighbour::waypointRadius);
    r.Field("alertSound", &Neighbour::alertSound);
}

namespace {

// A moving target is planned for again once it has strayed this far from the planned end...
constexpr float kReplanDistance = 0.5f;
// ...but not more often than this.
constexpr double kReplanSeconds = 0.25;
// Close enough to the end of a path to count as there (horizontally).
constexpr float kArrivalRadius = 0.5f;
// How fast it looks about where it expected to find something (degrees per second).
constexpr float kLookAroundSpeed = 90;

// The neighbours that hear noises made in one engine (an engine service).
struct NoiseListeners {
    std::vector<Ref<Neighbour>> all;
};

// Creates the list on first use. AnyChasing, which only reads, asks the engine directly and so
// leaves nothing installed.
std::vector<Ref<Neighbour>>& Listeners(Engine& engine) {
    if (NoiseListeners* existing = engine.Get<NoiseListeners>()) return existing->all;
    return engine.Install(std::make_shared<NoiseListeners>())->all;
}

// Ignores height, so a path end that floats above the feet can still count as reached.
float FlatDistance(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

// Degrees from +z towards +x: (0,0,1) gives 0, (1,0,0) gives 90. TurnTowards passes such angles to
// FromEuler, so both have to agree on where zero points.
float YawOf(const Vec3& direction) {
    return glm::degrees(std::atan2(direction.x, direction.z));
}

}  // namespace

// Each active neighbour gets the same position and radius and decides in Hear whether it is in
// range. Radius 0 is accepted and reaches only an ear exactly at the position.
void Neighbour::MakeNoise(Engine& engine, Vec3 position, float radius) {
    if (!IsFinite(position) || !std::isfinite(radius) || radius < 0) {
        log::EngineWarning("Neighbour::MakeNoise: position or radius " + FixedText(radius) +
                           " is not finite or negative; nobody hears it");
        return;
    }
    auto& all = Listeners(engine);
    all.erase(std::remove_if(all.begin(), all.end(), [](const Ref<Neighbour>& n) { return !n; }),
              all.end());
    // Copied: a neighbour's reaction may enable or disable another.
    const std::vector<Ref<Neighbour>> now = all;
    // Hear only records the noise; any change of state waits for that neighbour's next
    // FixedUpdate.
    for (const Ref<Neighbour>& n : now)
        if (n && n->isActiveAndEnabled()) n->Hear(position, radius);
}

// No list means that no neighbour has been enabled in this engine, hence no chase. One that has
// not started yet reports Patrol and does not count either.
bool Neighbour::AnyChasing(Engine& engine) {
    const NoiseListeners* listeners = engine.Get<NoiseListeners>();
    if (!listeners) return false;
    for (const Ref<Neighbour>& n : listeners->all) {
        if (!n || !n->isActiveAndEnabled()) continue;
        const NeighbourState s = n->state();
        if (s == NeighbourState::Chase || s == NeighbourState::Attack) return true;
    }
    return false;
}

void Neighbour::OnEnable() {
    auto& all = Listeners(engine());
    // Keeps one entry per neighbour; a duplicate would be told of each noise twice.
    if (std::find(all.begin(), all.end(), Ref<Neighbour>(this)) == all.end())
        all.emplace_back(this);
}

void Neighbour::OnDisable() {
    auto& all = Listeners(engine());
    all.erase(std::remove(all.begin(), all.end(), Ref<Neighbour>(this)), all.end());
}

// Copies the sight, memory and attack settings into a new mind, so changing those fields later
// does not reach it. The speeds and eyeHeight are read as they are used and take effect at once.
void Neighbour::Start() {
    const std::string owner = Path();
    // Memories are stamped with this clock, so it goes back to zero only together with the new
    // mind below. Old stamps would otherwise lie in the future and not fade until the clock caught
    // up.
    clock_ = 0;
    seesPlayer_ = heard_ = arrived_ = false;
    path_.clear();
    plannedFor_.reset();
    if (!player) player = engine().FindObjectOfType<PlayerController>(true);
    // Only a warning: FixedUpdate checks for a missing target, so the steps still run without one.
    if (!player)
        log::EngineWarning(owner + ": no PlayerController in the scene; it has no one to hunt");

    std::vector<glm::vec3> route;
    // Positions are copied once, so moving a waypoint object after Start does not move the round.
    for (size_t i = 0; i < waypoints.size(); ++i) {
        if (Transform* w = waypoints[i].Get())
            route.push_back(w->position());
        else
            log::EngineWarning(owner + ": waypoint " + std::to_string(i) + " is not set; skipped");
    }

    PerceptionSettings sight;
    sight.viewDistance = viewDistance;
    // The field holds the whole opening, while perception measures from the centre line: 100
    // becomes 50 to either side.
    sight.halfAngleDegrees = viewAngle * 0.5f;
    MemorySettings memory;
    // Only the player's time is set; forgetNoiseAfter keeps its default of 6 seconds.
    memory.forgetPlayerAfter = forgetPlayerAfter;
    NeighbourBrainSettings brain;
    brain.attackReach = attackReach;
    brain.attackCooldown = attackCooldown;
    brain.attackDamage = attackDamage;
    brain.investigateSeconds = investigateSeconds;
    brain.searchSeconds = searchSeconds;

    Ref<Neighbour> self(this);
    // Holds a Ref instead of a bare pointer and looks up the player and their health at each blow.
    // If the neighbour, the player or the health component is missing by then, the blow does
    // nothing.
    DamageFn strike = [self](float amount) {
        Neighbour* n = self.Get();
        PlayerController* target = n ? n->player.Get() : nullptr;
        if (!target) return;
        if (PlayerHealth* health = kit::FindOnPlayer<PlayerHealth>(target->gameObject()))
            health->ApplyDamage(amount, n->gameObject(), true);
    };
    mind_.mind = std::make_unique<Mind>(
        Mind{NeighbourPerception(sight, owner), NeighbourMemory(memory, owner),
             NeighbourStateMachine(brain, PatrolRoute(route, waypointRadius, owner),
                                   std::move(strike), owner)});

    // A waypoint the mesh cannot reach within the arrival radius would hold the round forever.
    const NavMesh& mesh = KitNavigation::Of(engine()).Mesh();
    // Without a built mesh Plan goes in straight lines and there is no floor to compare with.
    if (mesh.IsBuilt()) {
        for (size_t i = 0; i < route.size(); ++i) {
            auto onMesh = mesh.ClosestPoint(route[i]);
            // The distance includes height: with a radius of 0.5, a waypoint 0.6 above the mesh
            // gets the warning even if it is right in x and z.
            if (!onMesh || glm::distance(*onMesh, route[i]) > waypointRadius)
                log::EngineWarning(owner + ": waypoint " + std::to_string(i) +
                                   " is not on the walkable floor; the round may stop there");
        }
    }
}

// Judges the hit alone: triggers and objects tagged Glass let sight through. Sees additionally
// leaves out the bodies of the neighbour and the player.
bool Neighbour::BlocksSight(const RaycastHit& hit) {
    const GameObject* o = hit.gameObject();
    return hit.collider && !hit.collider->isTrigger && o && !o->CompareTag("Glass");
}

NeighbourState Neighbour::state() const {
    return mind_ ? mind_->brain.state() : NeighbourState::Patrol;
}

// Read against the neighbour's own clock, which only FixedUpdate advances, so the memory does not
// age while no steps run.
std::optional<Vec3> Neighbour::lastHeardNoise() const {
    if (!mind_) return std::nullopt;
    return mind_->memory.LastNoisePosition(clock_);
}

// Gives perception no line query, so walls do not muffle here and the radius alone decides. A
// newer noise replaces the remembered one.
void Neighbour::Hear(const Vec3& position, float radius) {
    if (!mind_) return;
    // The ear sits at eye height and distance is measured in all three axes. With the default 1.6,
    // a noise at the neighbour's own feet needs a radius of at least 1.6 to be heard.
    const Vec3 ear = transform()->position() + Vec3(0, eyeHeight, 0);
    if (!mind_->perception.Hear(ear, Noise{position, radius, NoiseKind::Other})) return;
    mind_->memory.HeardNoise(position, clock_);
    // Stays set until the next step takes it, so several noises between two steps reach the brain
    // as one.
    heard_ = true;
}

// A sighting also refreshes the remembered player position. Without physics, or with a dead
// player, the answer is no and the memory is left alone.
bool Neighbour::Sees(PlayerController& target) {
    PhysicsSystem* physics = kit::Physics(engine(), "Neighbour");
    if (!physics) return false;
    const PlayerHealth* health = kit::FindOnPlayer<PlayerHealth>(target.gameObject());
    if (health && health->dead) return false;

    const Vec3 feet = target.transform()->position();
    // Scales the two upper sight points; the lowest is fixed. A height of 1.8 puts them 1.62, 0.99
    // and 0.3 above the target's position.
    const float h = target.capsuleHeight;
    // Head first: it shows over the furniture the body hides behind.
    const glm::vec3 points[] = {feet + Vec3(0, h * 0.9f, 0), feet + Vec3(0, h * 0.55f, 0),
                                feet + Vec3(0, 0.3f, 0)};
    SightInput in;
    in.eye = transform()->position() + Vec3(0, eyeHeight, 0);
    in.forward = transform()->forward();
    // Once it has the player in its sights its eyes stay on them, wherever its feet take it.
    const NeighbourState now = mind_->brain.state();
    if (now == NeighbourState::Chase || now == NeighbourState::Attack) {
        // This position comes from an earlier step, because the present sighting is only stored at
        // the end of this method.
        if (auto last = mind_->memory.LastKnownPlayerPosition(clock_)) {
            const Vec3 gaze = *last + Vec3(0, h * 0.55f, 0) - in.eye;
            // See treats a forward of zero length as blind, so a gaze that short leaves the body's
            // own forward in place.
            if (glm::length(gaze) > 1e-3f) in.forward = gaze;
        }
    }
    // The span only points at the local array, so it must not be used after this method returns.
    in.targets = points;
    in.targetInvisible = target.invisible;

    // Roots are compared so that colliders anywhere in either hierarchy do not count as obstacles.
    const GameObject* self = gameObject()->root();
    const GameObject* them = target.gameObject()->root();
    LineBlockedFn blocked = [&](glm::vec3 from, glm::vec3 to) {
        const float length = glm::distance(from, to);
        // Points this close give no usable direction for a ray, and nothing is taken to lie
        // between them.
        if (length <= 1e-4f) return false;
        return kit::FirstHit(*physics, from, to - from, length, kSightMask,
                             [&](const RaycastHit& hit) {
                                 return BlocksSight(hit) && !kit::IsUnder(hit.gameObject(), self) &&
                                        !kit::IsUnder(hit.gameObject(), them);
                             })
            .has_value();
    };
    const SightResult seen = mind_->perception.See(in, blocked);
    // Stores the target's own position whichever point was seen, so a chase does not aim at head
    // height.
    if (seen.seen) mind_->memory.SawPlayer(feet, clock_);
    return seen.seen;
}

// Turns the brain's move order into a world point. An empty result makes FixedUpdate stand still;
// LastKnown and Noise become empty once their memory fades.
std::optional<Vec3> Neighbour::TargetOf(const NeighbourAction& action,
                                        const PlayerController* target) const {
    switch (action.moveTarget) {
        case MoveTarget::Waypoint:
            return action.waypoint;
        case MoveTarget::Player:
            // In the moment after losing sight it heads for where the player was, not where
            // they went.
            if (target && seesPlayer_) return target->transform()->position();
            if (auto last = mind_->memory.LastKnownPlayerPosition(clock_)) return last;
            if (target) return target->transform()->position();
            return std::nullopt;
        case MoveTarget::LastKnown:
            return mind_->memory.LastKnownPlayerPosition(clock_);
        case MoveTarget::Noise:
            return mind_->memory.LastNoisePosition(clock_);
        case MoveTarget::None:
            break;
    }
    return std::nullopt;
}

// Senses first, then decides, then moves. The arrival flag given to the brain was set by an
// earlier step, so reaching a goal is acted on one step later.
void Neighbour::FixedUpdate() {
    const float dt = Time::deltaTime(engine());
    // Written as a negation so that a NaN step is refused too; dt <= 0 would let it through and
    // spoil the clock for good.
    if (!mind_ || !(dt > 0)) return;
    clock_ += dt;

    PlayerController* target = player.Get();
    const Vec3 feet = transform()->position();
    NeighbourInputs in;
    in.position = feet;
    // Has to run before PlayerForgotten is asked below, since it may write the very memory that
    // question reads.
    seesPlayer_ = target && Sees(*target);
    in.seesPlayer = seesPlayer_;
    in.playerInvisible = target && target->invisible;
    if (target) in.distanceToPlayer = glm::distance(feet, target->transform()->position());
    in.heardNoise = heard_;
    // Cleared once copied, so the brain is not told of the same noise again on the next step.
    heard_ = false;
    in.arrivedAtTarget = arrived_;
    in.memoryExpired = mind_->memory.PlayerForgotten(clock_);

    // Taken before Tick can change it, to tell a new chase from one resumed after a blow.
    const NeighbourState before = mind_->brain.state();
    const NeighbourAction action = mind_->brain.Tick(in, dt);
    if (action.entered) {
        // Makes the next step that walks plan afresh. Clearing arrived_ with it keeps an arrival
        // at the old goal from being credited to the new state.
        plannedFor_.reset();
        arrived_ = false;
        // Stepping back out of reach keeps the chase it was already on: no second alert.
        if (action.state == NeighbourState::Chase && before != NeighbourState::Attack &&
            before != NeighbourState::Chase)
            if (AudioSource* alert = alertSound.Get()) alert->Play();
    }

    if (action.state == NeighbourState::Attack) {
        if (target) TurnTowards(target->transform()->position() - feet, dt);
        // It stands still while striking: planning and walking are both skipped.
        return;
    }
    const std::optional<Vec3> goal = TargetOf(action, target);
    if (!goal) {
        path_.clear();
        return;
    }
    // Tells whether the goal itself can move, not whether the neighbour does.
    const bool moving = action.moveTarget == MoveTarget::Player;
    const bool strayed = plannedFor_ && glm::distance(*plannedFor_, *goal) > kReplanDistance;
    // A fixed goal that jumps, such as a waypoint 3 m further on, is planned for at once. The
    // player's position also has to wait until 0.25 s after the last plan, and a shift of 0.4 m
    // triggers neither.
    if (!plannedFor_ || (strayed && (!moving || clock_ - plannedAt_ >= kReplanSeconds)))
        Plan(*goal);

    const bool hurry =
        action.state == NeighbourState::Chase || action.state == NeighbourState::Search;
    // Runs after arrival as well: arrival counts from 0.5 m out, and the rest of the path is still
    // walked.
    Walk(hurry ? chaseSpeed : walkSpeed, dt);

    const bool lookingAbout = arrived_ && (action.state == NeighbourState::Search ||
                                           action.state == NeighbourState::Investigate);
    if (lookingAbout) {
        // Three seconds of this sweep 270 degrees.
        const float yaw = transform()->eulerAngles().y + kLookAroundSpeed * dt;
        transform()->SetRotation(FromEuler(Vec3(0, yaw, 0)));
    }
    // Face a player it can see although the path still bends (the last metre around a corner).
    if (moving && seesPlayer_ && target && in.distanceToPlayer < 2 * attackReach)
        TurnTowards(target->transform()->position() - transform()->position(), dt);
}

// Records the goal and time even if no path is found, so an unreachable goal is not searched for
// again on every step.
void Neighbour::Plan(const Vec3& target) {
    plannedFor_ = target;
    plannedAt_ = clock_;
    const Vec3 feet = transform()->position();
    const NavMesh& mesh = KitNavigation::Of(engine()).Mesh();
    if (mesh.IsBuilt()) {
        path_ = mesh.FindPath(feet, target);
    } else {
        path_ = {feet, target};
    }
    // Corner 0 is where it already stands, so walking starts with corner 1.
    corner_ = path_.empty() ? 0 : 1;
    // Nowhere to walk to is as good as being there: the look-around and give-up clocks run.
    arrived_ = path_.empty() || FlatDistance(feet, path_.back()) <= kArrivalRadius;
}

// Spends speed * dt as a distance along the corners, so one step can pass several. At 3.6 m/s and
// 0.02 s that is 0.072 m: a corner 0.05 m off is reached and 0.022 m goes towards the next.
void Neighbour::Walk(float speed, float dt) {
    Vec3 at = transform()->position();
    float budget = std::max(0.f, speed) * dt;
    Vec3 heading(0);
    // Speed counts over the ground; the height follows the corners (and then the floor below).
    while (budget > 0 && corner_ < path_.size()) {
        const Vec3 corner = path_[corner_];
        const Vec3 to(corner.x - at.x, 0, corner.z - at.z);
        const float distance = glm::length(to);
        if (distance <= budget) {
            at = corner;
            budget -= distance;
            // A corner directly above or below gives no direction over the ground, so the previous
            // heading is kept.
            if (distance > 1e-4f) heading = to;
            ++corner_;
        } else {
            const float t = budget / distance;
            at += to * t;
            // Height closes by the same fraction as the ground distance: a quarter of the way
            // along, a quarter of the climb.
            at.y += (corner.y - at.y) * t;
            heading = to;
            budget = 0;
        }
    }
    // The mesh floats a little above the floor it was baked from; the feet belong on the floor.
    if (PhysicsSystem* physics = kit::Physics(engine(), "Neighbour")) {
        const GameObject* self = gameObject()->root();
        const PlayerController* target = player.Get();
        const GameObject* them = target ? target->gameObject()->root() : nullptr;
        // Fixed floors only: never the top of the player or of a moving prop.
        auto ground = kit::FirstHit(*physics, at + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), 1.f,
                                    kDefaultRaycastMask, [&](const RaycastHit& hit) {
                                        return !hit.collider->isTrigger &&
                                               !hit.collider->attachedRigidbody() &&
                                               !kit::IsUnder(hit.gameObject(), self) &&
                                               !kit::IsUnder(hit.gameObject(), them);
                                    });
        // The ray starts 0.5 above the feet and is 1 long, so it finds floors up to half a metre
        // above or below. With no such floor the height from the path stays.
        if (ground) at.y = ground->point.y;
    }
    transform()->SetPosition(at);
    // An empty path keeps the arrival that Plan already set.
    if (!path_.empty())
        arrived_ = corner_ >= path_.size() || FlatDistance(at, path_.back()) <= kArrivalRadius;
    if (glm::length(Vec2(heading.x, heading.z)) > 1e-4f) TurnTowards(heading, dt);
}

// Turns by yaw only, at most turnSpeed * dt per call, and leaves the body without pitch or roll. A
// direction that is nearly vertical has no yaw and is ignored.
void Neighbour::TurnTowards(const Vec3& direction, float dt) {
    if (glm::length(Vec2(direction.x, direction.z)) < 1e-4f) return;
    const float current = YawOf(transform()->forward());
    const float wanted = YawOf(direction);
    // Picks the short way round: from 170 to -170 the plain difference is -340, which becomes 20.
    float delta = std::remainder(wanted - current, 360.f);
    // The floor at zero keeps the clamp bounds in order; a negative turnSpeed would swap them,
    // which std::clamp does not allow.
    const float most = std::max(0.f, turnSpeed) * dt;
    delta = std::clamp(delta, -most, most);
    transform()->SetRotation(FromEuler(Vec3(0, current + delta, 0)));
}

}  // namespace sh
