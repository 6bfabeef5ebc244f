/*
 * Decides from geometry alone whether an eye sees one of several points and whether a noise
 * reaches an ear. The constructor replaces bad settings and caches the cosine of the half-angle,
 * so See and Hear can rely on both. Neither keeps anything between calls, and walls count only
 * through the line query a caller passes in, which is asked last.
 */
#include "platform/kit/NeighbourPerception.h"

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Numbers.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace sh {

namespace {

// Slack on the inclusive edges, in cosine and relative distance: large enough to absorb the
// rounding of a point placed exactly on the edge, far below anything a player could exploit
// (0.01 degree off the edge at 45 degrees is a hundred times this).
constexpr float kConeSlack = 1e-6f;
// At a view distance of 12 this adds 0.000012.
constexpr float kRangeSlack = 1e-6f;

std::string Num(float v) {
    return GeneralText(v);
}

}  // namespace

NeighbourPerception::NeighbourPerception(PerceptionSettings settings, std::string owner)
    : settings_(settings), owner_(std::move(owner)) {
    const PerceptionSettings defaults;
    auto warn = [&](const char* what, float value, float fallback) {
        log::EngineWarning("neighbour '" + owner_ + "': " + what + " " + Num(value) +
                           " is out of range; using " + Num(fallback));
    };
    if (!std::isfinite(settings_.viewDistance) || settings_.viewDistance <= 0.f) {
        // The warning comes before the replacement because it prints the rejected value.
        warn("view distance", settings_.viewDistance, defaults.viewDistance);
        settings_.viewDistance = defaults.viewDistance;
    }
    // 180 is allowed and means seeing all round: its cosine is -1, and no direction scores lower.
    if (!std::isfinite(settings_.halfAngleDegrees) || settings_.halfAngleDegrees <= 0.f ||
        settings_.halfAngleDegrees > 180.f) {
        warn("view half-angle", settings_.halfAngleDegrees, defaults.halfAngleDegrees);
        settings_.halfAngleDegrees = defaults.halfAngleDegrees;
    }
    if (!std::isfinite(settings_.wallMuffle) || settings_.wallMuffle < 0.f ||
        settings_.wallMuffle > 1.f) {
        warn("wall muffle", settings_.wallMuffle, defaults.wallMuffle);
        settings_.wallMuffle = defaults.wallMuffle;
    }
    // Taken after the checks so that it matches the final angle; 50 degrees gives about 0.643.
    cosHalfAngle_ = std::cos(glm::radians(settings_.halfAngleDegrees));
}

SightResult NeighbourPerception::See(const SightInput& input,
                                     const LineBlockedFn& lineBlocked) const {
    SightResult result;
    if (input.targetInvisible) return result;
    const float forwardLength = glm::length(input.forward);
    // Infinite or NaN components make the length non-finite, so testing the length covers the
    // whole vector.
    if (!IsFinite(input.eye) || !std::isfinite(forwardLength) || forwardLength <= 0.f) {
        return result;
    }
    const glm::vec3 forward = input.forward / forwardLength;
    const float range = settings_.viewDistance * (1.f + kRangeSlack);
    const float rangeSq = range * range;

    for (std::size_t i = 0; i < input.targets.size(); ++i) {
        const glm::vec3& target = input.targets[i];
        // Skips only this point; the later ones still get their chance.
        if (!IsFinite(target)) continue;
        const glm::vec3 toTarget = target - input.eye;
        const float distSq = glm::dot(toTarget, toTarget);
        if (distSq > rangeSq) continue;
        // A point at the eye itself has no direction; it is as close as seeing gets.
        if (distSq > 0.f) {
            const float cosAngle = glm::dot(toTarget, forward) / std::sqrt(distSq);
            // A larger cosine is nearer the centre line. A point 3 ahead and 4 aside is 5 away
            // with cosine 0.6, under 0.643, so it lies outside a 50 degree half-angle.
            if (cosAngle < cosHalfAngle_ - kConeSlack) continue;
        }
        // An empty query counts as a clear line.
        if (lineBlocked && lineBlocked(input.eye, target)) continue;
        result.seen = true;
        result.targetIndex = int(i);
        result.point = target;
        return result;
    }
    return result;
}

bool NeighbourPerception::Hear(const glm::vec3& ear, const Noise& noise,
                               const LineBlockedFn* lineBlocked) const {
    if (!std::isfinite(noise.radius) || noise.radius < 0.f || !IsFinite(noise.position)) {
        log::EngineWarning("neighbour '" + owner_ + "': noise with radius " + Num(noise.radius) +
                           " or a position that is not finite; ignored");
        return false;
    }
    if (!IsFinite(ear)) return false;
    const glm::vec3 offset = noise.position - ear;
    const float distSq = glm::dot(offset, offset);
    // Comparing squares needs the sign check above: a radius of -2 would otherwise act like 2.
    if (distSq > noise.radius * noise.radius) return false;
    if (settings_.wallMuffle < 1.f && lineBlocked && *lineBlocked &&
        (*lineBlocked)(noise.position, ear)) {
        // A radius of 8 with a muffle of 0.5 carries 4, so a noise exactly 4 away is still heard.
        const float muffled = noise.radius * settings_.wallMuffle;
        return distSq <= muffled * muffled;
    }
    return true;
}

}  // namespace sh
