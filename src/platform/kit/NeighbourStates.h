// The neighbour's behaviour as one ordered transition table: patrol, investigate a noise, chase,
// attack, search the last known place, return to the route. A tick turns what the senses report
// into the state to be in, where to walk and whether to strike.
#pragma once

#include <glm/vec3.hpp>

#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace sh {

enum class NeighbourState { Patrol, Investigate, Chase, Attack, Search, Return };
const char* ToString(NeighbourState state);

// Where the body should walk; the owner resolves everything but waypoints (player from the
// scene, last known place and noise from NeighbourMemory).
enum class MoveTarget { None, Waypoint, Player, LastKnown, Noise };
const char* ToString(MoveTarget target);

// What the world reports each tick.
struct NeighbourInputs {
    glm::vec3 position{0.f};  // the neighbour's feet; waypoint arrival is measured from here
    bool seesPlayer = false;
    bool playerInvisible = false;
    float distanceToPlayer = std::numeric_limits<float>::infinity();
    bool heardNoise = false;       // a noise reached it this tick
    bool arrivedAtTarget = false;  // reached the noise or last known place (not waypoints)
    bool memoryExpired = false;    // its memory of the player has faded
};

// What the transition rules read: the inputs together with the machine's own clocks.
struct NeighbourConditions {
    bool seesPlayer = false;
    bool playerInvisible = false;
    float distanceToPlayer = 0.f;
    float attackReach = 0.f;
    bool heardNoise = false;
    bool arrivedAtTarget = false;         // for waypoint targets: measured on the route
    bool lostSight = false;               // unseen for longer than the lose-sight grace
    bool searchTimeElapsed = false;       // looked around the last known place long enough
    bool investigateTimeElapsed = false;  // looked around the noise long enough
    bool gaveUp = false;                  // stuck in one state too long (target unreachable)
    bool memoryExpired = false;
};

struct NeighbourTransition {
    NeighbourState from;
    bool (*when)(const NeighbourConditions&);
    NeighbourState to;
    const char* reason;  // for the game log
};

// Rows are tried in order for the current state; the first that holds fires, one per tick.
// A row whose target is its own state re-enters it, restarting its clocks.
std::span<const NeighbourTransition> NeighbourTransitionTable();

struct NeighbourBrainSettings {
    float attackReach = 1.2f;        // metres, inclusive
    float attackCooldown = 1.f;      // seconds between blows, kept across leaving the attack
    float attackDamage = 1.f;        // passed to the damage callback
    float loseSightSeconds = 0.25f;  // a chair leg blocking one ray does not end a chase
    float investigateSeconds = 3.f;  // looking around at the noise after arriving
    float searchSeconds = 5.f;       // looking around at the last known place after arriving
    float giveUpSeconds = 20.f;      // an Investigate or Search that never arrives ends here
};

// Waypoints walked in a loop; a waypoint is reached within the arrival radius (inclusive,
// straight-line distance, so waypoints belong at foot height).
class PatrolRoute {
public:
    PatrolRoute() = default;
    // Non-finite waypoints are dropped and a bad radius replaced, with an engine warning.
    explicit PatrolRoute(std::vector<glm::vec3> waypoints, float arrivalRadius = 0.5f,
                         const std::string& owner = "neighbour");

    bool empty() const { return waypoints_.empty(); }
    std::size_t size() const { return waypoints_.size(); }
    std::size_t currentIndex() const { return current_; }
    // The waypoint being walked to; the origin for an empty route.
    glm::vec3 current() const { return empty() ? glm::vec3(0.f) : waypoints_[current_]; }
    bool Arrived(const glm::vec3& position) const;
    void Advance();
    float arrivalRadius() const { return arrivalRadius_; }

private:
    std::vector<glm::vec3> waypoints_;
    std::size_t current_ = 0;
    float arrivalRadius_ = 0.5f;
};

struct NeighbourAction {
    NeighbourState state = NeighbourState::Patrol;
    bool entered = false;  // a transition fired this tick (a re-entry included)
    MoveTarget moveTarget = MoveTarget::None;
    glm::vec3 waypoint{0.f};  // where to walk when moveTarget is Waypoint
    bool attackNow = false;   // a blow landed this tick (the damage callback was called)
};

using DamageFn = std::function<void(float amount)>;

class NeighbourStateMachine {
public:
    // Bad settings are replaced by the defaults, with an engine warning naming the owner.
    NeighbourStateMachine(NeighbourBrainSettings settings, PatrolRoute route, DamageFn damage,
                          std::string owner = "neighbour");

    // One transition at most per tick; a blow lands in the tick Attack is entered if the
    // cooldown allows, then once per cooldown while the player stays within reach. A negative
    // or non-finite dt counts as zero.
    NeighbourAction Tick(const NeighbourInputs& inputs, float dt);

    // Back to patrolling the current waypoint with all clocks cleared (e.g. on a level restart).
    void Reset();

    NeighbourState state() const { return state_; }
    double timeInState() const { return timeInState_; }
    const PatrolRoute& route() const { return route_; }
    const NeighbourBrainSettings& settings() const { return settings_; }

private:
    MoveTarget TargetOf(NeighbourState state) const;
    void Enter(NeighbourState to, const char* reason);

    NeighbourBrainSettings settings_;
    PatrolRoute route_;
    DamageFn damage_;
    std::string owner_;
    NeighbourState state_ = NeighbourState::Patrol;
    double timeInState_ = 0.0;
    double timeAtTarget_ = 0.0;
    double sinceSeen_ = 0.0;
    double sinceBlow_ = 0.0;
};

}  // namespace sh
