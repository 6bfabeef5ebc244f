// Hiding from the neighbour: running for a hiding zone once seen, or slipping off where it
// waits will be seen soon, to a place and by a way that stay out of sight.
#include "main/bots/BotMind.h"
#include "platform/kit/Neighbour.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace sh::bot {

// Seen: run for the nearest hiding zone and stay there until the neighbour gives up.
bool Mind::Hide(std::string& error) {
    std::vector<Vec3> best;
    float bestLength = INFINITY;
    const Vec3 feet = world_.Feet();
    for (const Vec3& spot : world_.HidingSpots()) {
        auto path = world_.PathTo(spot);
        if (path.size() < 2) continue;
        // Never towards the hunter: it must be further from the spot than the run there takes
        // (it is slower than a runner), and the first stretch must not lead at it.
        bool towards = false;
        for (const Neighbour* n : world_.Neighbours()) {
            const Vec3 at = n->transform()->position();
            const Vec3 first = path[1] - feet, toIt = at - feet;
            const float lengths =
                glm::length(Vec2(first.x, first.z)) * glm::length(Vec2(toIt.x, toIt.z));
            if (Flat(at, spot) < PathLength(path) * 0.8f + 2.f ||
                (lengths > 0 && (first.x * toIt.x + first.z * toIt.z) / lengths > 0.3f))
                towards = true;
        }
        if (!towards && PathLength(path) < bestLength) {
            bestLength = PathLength(path);
            best = path;
        }
    }
    if (best.empty() && trail_.size() > 1) {
        // Nowhere safe to hide: back the way it came, at a run, until out of sight.
        best.assign(trail_.rbegin(), trail_.rend());
        best.insert(best.begin(), feet);
    }
    Engine& e = run_.engine;
    if (!best.empty()) {
        lastPath_ = best;
        const double start = e.clock().unscaledTime;
        for (size_t corner = 1; corner < best.size();) {
            if (CheckCaught(error)) return false;
            if (world_.Body() && world_.Body()->invisible) break;
            if (Flat(world_.Feet(), best[corner]) < 0.2f) {
                ++corner;
                continue;
            }
            const float yaw = hands_.SteerTowards(best[corner]);
            hands_.Hold(KeyCode::W, std::fabs(yaw) < 45);
            hands_.Hold(KeyCode::LeftShift, true);
            hands_.Frame();
            if (e.clock().unscaledTime - start > 20) break;
            if (!world_.Hunted() && !world_.Exposed(world_.Feet(), 1.f) &&
                e.clock().unscaledTime - start > 1.5)
                break;
        }
        // Into the middle of the zone, where the whole body is inside.
        for (int i = 0; i < 30 && Flat(world_.Feet(), best.back()) > 0.2f; ++i) {
            const float yaw = hands_.SteerTowards(best.back());
            hands_.Hold(KeyCode::W, std::fabs(yaw) < 45);
            hands_.Frame();
        }
    }
    hands_.LetGo();
    // Still until nobody is after the player and no one is close by.
    const double start = e.clock().unscaledTime;
    while (e.clock().unscaledTime - start < 45) {
        if (CheckCaught(error)) return false;
        bool calm = true;
        for (const Neighbour* n : world_.Neighbours()) {
            const NeighbourState s = n->state();
            if (s != NeighbourState::Patrol && s != NeighbourState::Return) calm = false;
        }
        if (calm && !world_.Exposed(world_.Feet(), 2.f)) break;
        hands_.Frame();
    }
    trail_.clear();
    return true;
}

// Where it waits will be seen soon: off to the nearest place that stays out of sight, a hiding
// zone or a point of its own trail, by a way that does too (or, with none, the one seen last).
bool Mind::Retreat(std::string& error) {
    Engine& e = run_.engine;
    std::vector<Vec3> spots = world_.HidingSpots();
    for (size_t k = trail_.size(), n = 0; k-- > 0 && n < 30; ++n)
        if (n % 3 == 2) spots.push_back(trail_[k]);
    std::vector<Vec3> best, leastBad;
    float bestLength = INFINITY, latest = -1;
    for (const Vec3& spot : spots) {
        auto path = world_.PathTo(spot);
        if (path.size() < 2) continue;
        const float length = PathLength(path);
        if (length > 30) continue;
        // No doors on the way out: there is no time to open one.
        const auto doors = DoorPauses(world_, path);
        if (std::any_of(doors.begin(), doors.end(), [](float p) { return p > 0; })) continue;
        const float stay = world_.InHidingZone(path.back()) ? 0.f : kStandFor;
        const float seen = world_.SeenAlong(path, kSneakSpeed, stay);
        if (seen == INFINITY) {
            if (length < bestLength) bestLength = length, best = path;
        } else if (seen > latest) {
            latest = seen;
            leastBad = path;
        }
    }
    if (best.empty()) best = leastBad;
    if (best.empty()) {
        hands_.Frame();  // nowhere to go: it stands still and hopes
        return true;
    }
    lastPath_ = best;
    if (trace_)
        run_.out << "bot trace " << Fixed(e.clock().unscaledTime, 1) << " s: at "
                 << V(world_.Feet()) << " retreating to " << V(best.back()) << "\n";
    const double start = e.clock().unscaledTime;
    for (size_t corner = 1; corner < best.size();) {
        if (CheckCaught(error)) return false;
        if (e.clock().unscaledTime - start > 20 || (world_.Hunted() && corner > 1)) break;
        if (Flat(world_.Feet(), best[corner]) < 0.2f) {
            ++corner;
            continue;
        }
        const float yaw = hands_.SteerTowards(best[corner]);
        hands_.Hold(KeyCode::W, std::fabs(yaw) < 30);
        hands_.Frame();
    }
    hands_.LetGo();
    return true;
}

}  // namespace sh::bot
