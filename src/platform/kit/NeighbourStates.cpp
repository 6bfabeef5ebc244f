/*
 * Drives one neighbour from a table of rules scanned from the top each tick. Tick advances the
 * clocks, folds them and the inputs into a NeighbourConditions, and passes that to the small
 * predicates the table names. Enter applies the first matching row, after which Tick moves the
 * patrol route on, decides on a blow and fills the NeighbourAction. The predicates keep no state:
 * everything remembered between ticks lives in the machine's clocks, its state and the route's
 * current waypoint.
 */
#include "platform/kit/NeighbourStates.h"

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Numbers.h"

#include <glm/geometric.hpp>

#include <array>
#include <cmath>

namespace sh {

namespace {

using S = NeighbourState;
using C = NeighbourConditions;

// Clocks add up dt in steps like 0.1 that have no exact binary form; without this slack ten
// such steps may fall a hair short of one second and a timer fires a tick late.
constexpr double kTimeSlack = 1e-6;

// A limit of 0 has elapsed at once, and an infinite clock passes any finite limit.
bool Elapsed(double clock, float limit) {
    return clock >= double(limit) - kTimeSlack;
}

// The conditions the table is written in.
bool Visible(const C& c) {
    return c.seesPlayer && !c.playerInvisible;
}
bool Vanished(const C& c) {
    return c.playerInvisible;
}
bool InReach(const C& c) {
    return Visible(c) && c.distanceToPlayer <= c.attackReach;
}
// Not the opposite of InReach: both need the player visible. While sight is blocked neither holds,
// so Chase and Attack stay as they are until LostSight or Vanished fires.
bool OutOfReach(const C& c) {
    return Visible(c) && c.distanceToPlayer > c.attackReach;
}
bool LostSight(const C& c) {
    return c.lostSight;
}
bool Heard(const C& c) {
    return c.heardNoise;
}
bool DoneAtNoise(const C& c) {
    return (c.arrivedAtTarget && c.investigateTimeElapsed) || c.gaveUp;
}
// Looking around counts only at the target, while the other two end the search wherever the
// neighbour is. With the defaults that is 5 s after arriving, or 20 s after entering Search even
// if it never arrives.
bool DoneSearching(const C& c) {
    return (c.arrivedAtTarget && c.searchTimeElapsed) || c.memoryExpired || c.gaveUp;
}
bool Arrived(const C& c) {
    return c.arrivedAtTarget;
}

using T = NeighbourTransition;

// Invisibility drops the target at once, even mid-swing. The neighbour then searches where the
// player was last seen rather than turning straight back: it saw them a moment ago, and a player
// who stays invisible is not found there anyway, so the search simply runs out.
// A noise during a search is followed too: it may be the player, or bait the player threw.
constexpr std::array kTable{
    T{S::Attack, Vanished, S::Search, "the player vanished"},
    T{S::Chase, Vanished, S::Search, "the player vanished"},
    T{S::Attack, OutOfReach, S::Chase, "the player stepped out of reach"},
    T{S::Attack, LostSight, S::Search, "lost sight of the player"},
    T{S::Chase, InReach, S::Attack, "the player is within reach"},
    T{S::Chase, LostSight, S::Search, "lost sight of the player"},

    T{S::Patrol, Visible, S::Chase, "saw the player"},
    T{S::Investigate, Visible, S::Chase, "saw the player"},
    T{S::Search, Visible, S::Chase, "saw the player"},
    T{S::Return, Visible, S::Chase, "saw the player"},

    T{S::Patrol, Heard, S::Investigate, "heard a noise"},
    T{S::Investigate, Heard, S::Investigate, "heard another noise"},
    T{S::Search, Heard, S::Investigate, "heard a noise"},
    T{S::Return, Heard, S::Investigate, "heard a noise"},

    T{S::Investigate, DoneAtNoise, S::Return, "nothing at the noise"},
    T{S::Search, DoneSearching, S::Return, "gave up the search"},
    T{S::Return, Arrived, S::Patrol, "back on the route"},
};

std::string Num(double v) {
    return GeneralText(v);
}

}  // namespace

const char* ToString(NeighbourState state) {
    switch (state) {
        case S::Patrol:
            return "Patrol";
        case S::Investigate:
            return "Investigate";
        case S::Chase:
            return "Chase";
        case S::Attack:
            return "Attack";
        case S::Search:
            return "Search";
        case S::Return:
            return "Return";
    }
    return "?";
}

const char* ToString(MoveTarget target) {
    switch (target) {
        case MoveTarget::None:
            return "None";
        case MoveTarget::Waypoint:
            return "Waypoint";
        case MoveTarget::Player:
            return "Player";
        case MoveTarget::LastKnown:
            return "LastKnown";
        case MoveTarget::Noise:
            return "Noise";
    }
    return "?";
}

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const NeighbourTransition> NeighbourTransitionTable() {
    return kTable;
}

PatrolRoute::PatrolRoute(std::vector<glm::vec3> waypoints, float arrivalRadius,
                         const std::string& owner)
    : arrivalRadius_(arrivalRadius) {
    waypoints_.reserve(waypoints.size());
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        if (IsFinite(waypoints[i])) {
            waypoints_.push_back(waypoints[i]);
        } else {
            // The number is the position in the list passed in. If waypoint 1 of 0, 1, 2 is
            // dropped, the old 2 is stored at index 1.
            log::EngineWarning("neighbour '" + owner + "': patrol waypoint " + std::to_string(i) +
                               " is not a finite position; skipped");
        }
    }
    // The finite test is needed because NaN <= 0 is false and would slip through.
    if (!std::isfinite(arrivalRadius_) || arrivalRadius_ <= 0.f) {
        log::EngineWarning("neighbour '" + owner + "': patrol arrival radius " +
                           Num(arrivalRadius_) + " is not > 0; using 0.5");
        arrivalRadius_ = 0.5f;
    }
}

// Compares squared lengths, which needs no square root. Height counts: with radius 0.5 an offset
// of (0.3, 0, 0.3) gives 0.18 <= 0.25 and arrives, but (0.3, 0.4, 0.3) gives 0.34 and does not.
bool PatrolRoute::Arrived(const glm::vec3& position) const {
    if (empty()) return false;
    const glm::vec3 offset = waypoints_[current_] - position;
    return glm::dot(offset, offset) <= arrivalRadius_ * arrivalRadius_;
}

// Of three waypoints, index 2 wraps to (2 + 1) % 3 = 0. The guard avoids a modulo by zero.
void PatrolRoute::Advance() {
    if (!empty()) current_ = (current_ + 1) % waypoints_.size();
}

NeighbourStateMachine::NeighbourStateMachine(NeighbourBrainSettings settings, PatrolRoute route,
                                             DamageFn damage, std::string owner)
    : settings_(settings),
      route_(std::move(route)),
      damage_(std::move(damage)),
      owner_(std::move(owner)) {
    const NeighbourBrainSettings defaults;
    // Zero is accepted: a cooldown of 0, for instance, allows a blow on every tick within reach.
    auto fix = [&](float& value, float fallback, const char* what) {
        if (std::isfinite(value) && value >= 0.f) return;
        log::EngineWarning("neighbour '" + owner_ + "': " + what + " " + Num(value) +
                           " is not >= 0; using " + Num(fallback));
        value = fallback;
    };
    fix(settings_.attackReach, defaults.attackReach, "attack reach");
    fix(settings_.attackCooldown, defaults.attackCooldown, "attack cooldown");
    fix(settings_.attackDamage, defaults.attackDamage, "attack damage");
    fix(settings_.loseSightSeconds, defaults.loseSightSeconds, "lose-sight time");
    fix(settings_.investigateSeconds, defaults.investigateSeconds, "investigate time");
    fix(settings_.searchSeconds, defaults.searchSeconds, "search time");
    fix(settings_.giveUpSeconds, defaults.giveUpSeconds, "give-up time");
    if (!damage_) {
        log::EngineWarning("neighbour '" + owner_ + "': no damage callback; its blows do no harm");
    }
    if (route_.empty()) {
        log::EngineInfo("neighbour '" + owner_ +
                        "': no patrol waypoints; it guards where it stands");
    }
    Reset();
}

// The route keeps its current waypoint. An infinite sinceSeen_ does no harm, since LostSight is
// read only in Chase and Attack, and Chase is entered only on a tick that sees the player, which
// zeroes that clock.
void NeighbourStateMachine::Reset() {
    state_ = S::Patrol;
    timeInState_ = 0.0;
    timeAtTarget_ = 0.0;
    sinceSeen_ = std::numeric_limits<double>::infinity();
    sinceBlow_ = std::numeric_limits<double>::infinity();  // the first blow needs no wait
}

MoveTarget NeighbourStateMachine::TargetOf(NeighbourState state) const {
    switch (state) {
        case S::Patrol:
        case S::Return:
            return route_.empty() ? MoveTarget::None : MoveTarget::Waypoint;
        case S::Investigate:
            return MoveTarget::Noise;
        case S::Chase:
        case S::Attack:
            return MoveTarget::Player;
        case S::Search:
            return MoveTarget::LastKnown;
    }
    return MoveTarget::None;
}

// Logs before changing state_, so the message can name the state being left. sinceBlow_ is left
// running; clearing it here would make each entry into Attack wait out a full cooldown.
void NeighbourStateMachine::Enter(NeighbourState to, const char* reason) {
    log::Info("neighbour '" + owner_ + "': " + ToString(state_) + " -> " + ToString(to) + " (" +
              reason + ")");
    state_ = to;
    timeInState_ = 0.0;
    timeAtTarget_ = 0.0;
}

NeighbourAction NeighbourStateMachine::Tick(const NeighbourInputs& in, float dt) {
    const double step = std::isfinite(dt) && dt > 0.f ? double(dt) : 0.0;
    timeInState_ += step;
    sinceBlow_ += step;
    const bool visible = in.seesPlayer && !in.playerInvisible;
    sinceSeen_ = visible ? 0.0 : sinceSeen_ + step;
    // NaN distance never counts as within reach.
    const float distance = std::isnan(in.distanceToPlayer) ? std::numeric_limits<float>::infinity()
                                                           : in.distanceToPlayer;

    bool arrived = in.arrivedAtTarget;
    if (state_ == S::Patrol || state_ == S::Return) {
        // With no route there is nowhere to return to, so the neighbour is already there.
        arrived = route_.empty() || route_.Arrived(in.position);
    }
    // Time at the target must be unbroken: one tick away from it starts the count again.
    timeAtTarget_ = arrived ? timeAtTarget_ + step : 0.0;

    NeighbourConditions c;
    c.seesPlayer = in.seesPlayer;
    c.playerInvisible = in.playerInvisible;
    c.distanceToPlayer = distance;
    c.attackReach = settings_.attackReach;
    c.heardNoise = in.heardNoise;
    c.arrivedAtTarget = arrived;
    // Without the visibility test a lose-sight time of 0 would count as lost even while the player
    // is in view.
    c.lostSight = !visible && Elapsed(sinceSeen_, settings_.loseSightSeconds);
    c.searchTimeElapsed = Elapsed(timeAtTarget_, settings_.searchSeconds);
    c.investigateTimeElapsed = Elapsed(timeAtTarget_, settings_.investigateSeconds);
    c.gaveUp = Elapsed(timeInState_, settings_.giveUpSeconds);
    c.memoryExpired = in.memoryExpired;

    NeighbourAction action;
    // The conditions were worked out for the state the tick began in, so the scan must stop after
    // one transition. A patroller that sees the player at 1 m goes to Chase now and to Attack on
    // the next tick.
    for (const NeighbourTransition& row : kTable) {
        if (row.from == state_ && row.when(c)) {
            Enter(row.to, row.reason);
            action.entered = true;
            break;
        }
    }

    // Runs after the transition, so a neighbour that has just gone from Return to Patrol is sent
    // on to the next waypoint in the same tick. One that leaves Patrol this tick keeps its
    // waypoint to return to.
    if (state_ == S::Patrol && route_.Arrived(in.position)) route_.Advance();

    // Reach is tested again because Attack outlasts a brief loss of sight, during which the player
    // may have moved away.
    if (state_ == S::Attack && distance <= settings_.attackReach &&
        Elapsed(sinceBlow_, settings_.attackCooldown)) {
        // The clock restarts from zero and carries no excess over: with a cooldown of 1 s and
        // ticks of 0.3 s, blows land every fourth tick, 1.2 s apart. It is cleared before the
        // callback, so a Reset made from there is not overwritten.
        sinceBlow_ = 0.0;
        action.attackNow = true;
        if (damage_) damage_(settings_.attackDamage);
    }

    action.state = state_;
    action.moveTarget = TargetOf(state_);
    action.waypoint = route_.current();
    return action;
}

}  // namespace sh
