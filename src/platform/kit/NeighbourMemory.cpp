/*
 * Keeps one sighting and one noise, each a position with its time, and answers by comparing that
 * time with the one the caller passes. Fading erases nothing: it is worked out on each query, so
 * the times stay readable after the position is withheld. Stored and queried times must come from
 * the same clock.
 */
#include "platform/kit/NeighbourMemory.h"

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Numbers.h"

#include <cmath>

namespace sh {

namespace {}  // namespace

NeighbourMemory::NeighbourMemory(MemorySettings settings, std::string owner)
    : settings_(settings), owner_(std::move(owner)) {
    const MemorySettings defaults;
    // NaN and infinity fail the first test and get the fallback. Zero passes, and then the
    // position is never returned, because an elapsed time of 0 already meets the limit.
    auto fix = [&](float& value, float fallback, const char* what) {
        if (std::isfinite(value) && value >= 0.f) return;
        log::EngineWarning("neighbour '" + owner_ + "': " + what + " " + GeneralText(value) +
                           " s is not a time >= 0; using " + GeneralText(fallback) + " s");
        value = fallback;
    };
    fix(settings_.forgetPlayerAfter, defaults.forgetPlayerAfter, "forget-player time");
    fix(settings_.forgetNoiseAfter, defaults.forgetNoiseAfter, "forget-noise time");
}

void NeighbourMemory::SawPlayer(const glm::vec3& position, double now) {
    // A refused report leaves the earlier sighting as it was.
    if (!IsFinite(position) || !std::isfinite(now)) {
        log::EngineWarning("neighbour '" + owner_ + "': sighting with a non-finite " +
                           (std::isfinite(now) ? "position" : "time") + " ignored");
        return;
    }
    player_ = Trace{position, now};
}

void NeighbourMemory::HeardNoise(const glm::vec3& position, double now) {
    if (!IsFinite(position) || !std::isfinite(now)) {
        log::EngineWarning("neighbour '" + owner_ + "': noise with a non-finite " +
                           (std::isfinite(now) ? "position" : "time") + " ignored");
        return;
    }
    noise_ = Trace{position, now};
}

double NeighbourMemory::Since(const Trace& trace, double now) {
    const double elapsed = now - trace.time;
    // A trace from time 8 queried at 5 gives 0, not -3, so it counts as brand new.
    return elapsed > 0.0 ? elapsed : 0.0;
}

std::optional<glm::vec3> NeighbourMemory::LastKnownPlayerPosition(double now) const {
    // With a limit of 10, a sighting at time 4 is still returned at 13.9 and is gone at 14.
    if (!player_ || Since(*player_, now) >= settings_.forgetPlayerAfter) return std::nullopt;
    return player_->position;
}

std::optional<glm::vec3> NeighbourMemory::LastNoisePosition(double now) const {
    if (!noise_ || Since(*noise_, now) >= settings_.forgetNoiseAfter) return std::nullopt;
    return noise_->position;
}

std::optional<double> NeighbourMemory::TimeSincePlayerSeen(double now) const {
    if (!player_) return std::nullopt;
    return Since(*player_, now);
}

std::optional<double> NeighbourMemory::TimeSinceNoise(double now) const {
    if (!noise_) return std::nullopt;
    return Since(*noise_, now);
}

std::optional<double> NeighbourMemory::lastSeenTime() const {
    if (!player_) return std::nullopt;
    return player_->time;
}

std::optional<double> NeighbourMemory::lastNoiseTime() const {
    if (!noise_) return std::nullopt;
    return noise_->time;
}

}  // namespace sh
