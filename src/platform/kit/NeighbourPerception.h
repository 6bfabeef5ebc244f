// The neighbour's senses: whether the player is in its view cone and in clear line of sight,
// and whether a noise (running footsteps, a thrown item landing) reaches its ears.
#pragma once

#include <glm/vec3.hpp>

#include <functional>
#include <span>
#include <string>

namespace sh {

// True when something solid lies between the two points.
using LineBlockedFn = std::function<bool(glm::vec3 from, glm::vec3 to)>;

struct PerceptionSettings {
    float viewDistance = 12.f;      // metres; a target exactly this far is still seen
    float halfAngleDegrees = 50.f;  // half the cone's opening; a target on the edge is seen
    // Hearing radius multiplier for a noise behind a wall: 1 means walls do not muffle at all,
    // 0 means nothing is heard through one. Only applied when a line query is given to Hear.
    float wallMuffle = 1.f;
};

struct SightInput {
    glm::vec3 eye{0.f};
    glm::vec3 forward{0.f, 0.f, -1.f};   // need not be normalised; zero means blind
    std::span<const glm::vec3> targets;  // points on the player, in order of preference
    bool targetInvisible = false;
};

struct SightResult {
    bool seen = false;
    int targetIndex = -1;  // the first target point that was seen
    glm::vec3 point{0.f};
};

enum class NoiseKind { Footsteps, ItemLanded, Other };

// Whoever makes the noise decides how far it carries; the neighbour hears it inside that radius.
struct Noise {
    glm::vec3 position{0.f};
    float radius = 0.f;
    NoiseKind kind = NoiseKind::Other;
};

class NeighbourPerception {
public:
    // Settings that are not finite or out of range are replaced by the defaults, with an engine
    // warning naming the owner.
    explicit NeighbourPerception(PerceptionSettings settings = {}, std::string owner = "neighbour");

    // Visible targets are tested in order; lines of sight are only asked for targets inside the
    // cone and range, and the search stops at the first clear one. An invisible player is never
    // seen, whatever the geometry.
    SightResult See(const SightInput& input, const LineBlockedFn& lineBlocked) const;

    // Inside the noise's radius (inclusive) the noise is heard. Walls do not stop sound in this
    // house; with a line query and wallMuffle < 1 a blocked noise only carries that fraction of
    // its radius.
    bool Hear(const glm::vec3& ear, const Noise& noise,
              const LineBlockedFn* lineBlocked = nullptr) const;

    const PerceptionSettings& settings() const { return settings_; }

private:
    PerceptionSettings settings_;
    float cosHalfAngle_ = 0.f;
    std::string owner_;
};

}  // namespace sh
