// The neighbour on a scene object: walks its patrol, watches for the player through a view cone
// and clear lines of sight, listens for noises, chases along the scene's navigation mesh, strikes
// within reach, searches where it last saw the player and goes back to its round. Its senses,
// memory and decisions are NeighbourPerception, NeighbourMemory and NeighbourStateMachine; this
// component feeds them from the scene and moves the body.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/kit/NeighbourMemory.h"
#include "platform/kit/NeighbourPerception.h"
#include "platform/kit/NeighbourStates.h"
#include "platform/kit/PlayerController.h"
#include "platform/physics/Physics.h"

#include <memory>
#include <optional>
#include <vector>

namespace sh {

class Neighbour : public Component {
    SH_COMPONENT(Neighbour, Component)

    // The round, walked in a loop at foot height. Empty: it guards where it stands.
    std::vector<Ref<Transform>> waypoints;
    // Found in the scene at start when not set.
    Ref<PlayerController> player;

    float viewDistance = 12;
    float viewAngle = 100;  // the whole opening of the view cone, degrees
    float eyeHeight = 1.6f;
    float attackReach = 1.2f;
    float attackDamage = 10;
    float attackCooldown = 1;
    float walkSpeed = 1.5f;
    float chaseSpeed = 3.6f;  // between the player's walk and run: walking away is not enough
    float turnSpeed = 360;    // degrees per second
    float investigateSeconds = 3;
    float searchSeconds = 5;
    float forgetPlayerAfter = 10;
    float waypointRadius = 0.5f;
    // Played when it starts a chase (not when it takes one up again after a blow).
    Ref<AudioSource> alertSound;

    // Every neighbour within `radius` of `position` hears it (running footsteps, items landing).
    static void MakeNoise(Engine& engine, Vec3 position, float radius);
    // Its eyes look through glass and nothing else solid. A door's leaf sits on the layer the
    // default ray mask leaves out (the latch's ray has to reach through it), so sight asks for
    // every layer and lets only the panes by.
    static constexpr uint32_t kSightMask = kAllLayersMask;
    static bool BlocksSight(const RaycastHit& hit);

    // Whether a neighbour of `engine` is on the player's heels (chasing or striking): what the
    // music follows.
    static bool AnyChasing(Engine& engine);

    NeighbourState state() const;
    bool seesPlayer() const { return seesPlayer_; }
    // Where it last heard something, while it remembers.
    std::optional<Vec3> lastHeardNoise() const;
    // The corners it is walking along (world positions), the first one already behind it.
    const std::vector<Vec3>& path() const { return path_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    struct Mind {
        NeighbourPerception perception;
        NeighbourMemory memory;
        NeighbourStateMachine brain;
    };

    void Hear(const Vec3& position, float radius);
    bool Sees(PlayerController& target);
    std::optional<Vec3> TargetOf(const NeighbourAction& action,
                                 const PlayerController* target) const;
    void Plan(const Vec3& target);
    void Walk(float speed, float dt);
    void TurnTowards(const Vec3& direction, float dt);

    // A copy of a neighbour starts with no mind of its own; it grows one at its Start.
    struct MindSlot {
        std::unique_ptr<Mind> mind;
        MindSlot() = default;
        MindSlot(const MindSlot&) {}
        MindSlot& operator=(const MindSlot&) {
            mind.reset();
            return *this;
        }
        Mind* operator->() const { return mind.get(); }
        explicit operator bool() const { return mind != nullptr; }
    };

    MindSlot mind_;
    double clock_ = 0;
    bool seesPlayer_ = false;
    bool heard_ = false;
    std::vector<Vec3> path_;
    size_t corner_ = 0;
    std::optional<Vec3> plannedFor_;
    double plannedAt_ = -1;
    bool arrived_ = false;
};

}  // namespace sh
