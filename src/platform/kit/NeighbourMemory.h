// What the neighbour remembers between frames: where and when it last saw the player and last
// heard a noise. Memories fade after a set time so a long-lost player stops being hunted.
#pragma once

#include <glm/vec3.hpp>

#include <optional>
#include <string>

namespace sh {

struct MemorySettings {
    float forgetPlayerAfter = 10.f;  // seconds after the last sighting
    float forgetNoiseAfter = 6.f;    // seconds after the last noise
};

// Times are the game clock in seconds, passed in by the caller; a clock that runs backwards
// counts as no time having passed.
class NeighbourMemory {
public:
    // Negative or non-finite times are replaced by the defaults, with an engine warning.
    explicit NeighbourMemory(MemorySettings settings = {}, std::string owner = "neighbour");

    void SawPlayer(const glm::vec3& position, double now);
    void HeardNoise(const glm::vec3& position, double now);
    void ForgetPlayer() { player_.reset(); }
    void ForgetNoise() { noise_.reset(); }

    // Empty once forgotten (inclusive: exactly forgetPlayerAfter later it is gone).
    std::optional<glm::vec3> LastKnownPlayerPosition(double now) const;
    std::optional<glm::vec3> LastNoisePosition(double now) const;
    // Seconds since the sighting or noise, even after it is forgotten; empty if there never was
    // one (or it was erased with Forget*).
    std::optional<double> TimeSincePlayerSeen(double now) const;
    std::optional<double> TimeSinceNoise(double now) const;
    std::optional<double> lastSeenTime() const;
    std::optional<double> lastNoiseTime() const;

    // True when there is no usable memory of the player: never seen, erased, or faded.
    bool PlayerForgotten(double now) const { return !LastKnownPlayerPosition(now); }

    const MemorySettings& settings() const { return settings_; }

private:
    struct Trace {
        glm::vec3 position;
        double time;
    };
    static double Since(const Trace& trace, double now);

    MemorySettings settings_;
    std::string owner_;
    std::optional<Trace> player_;
    std::optional<Trace> noise_;
};

}  // namespace sh
