// Timing a walk past the neighbour: the bot sets off only when his walk keeps him from seeing
// any of the way at the time it is there, counting the time a closed door on it costs, and
// opens a door that stands across the next stretch.
#include "main/bots/BotMind.h"
#include "platform/kit/Neighbour.h"
#include "props/Door.h"

#include <cmath>
#include <ostream>

namespace sh::bot {

std::vector<float> DoorPauses(const World& world, const std::vector<Vec3>& route) {
    std::vector<float> pauses(route.size(), 0.f);
    for (Door* door : world.Doors()) {
        if (!Closed(*door)) continue;
        for (const BoxCollider* leaf : Leaves(*door))
            for (size_t i = 1; i < route.size(); ++i)
                if (Crosses(*leaf, route[i - 1], route[i], 0.2f)) pauses[i - 1] += 3.f;
    }
    return pauses;
}

// Walks the floor's path to `goal`, keeping out of sight when sneaking: it sets off only when
// the neighbour's walk keeps him from seeing any of the way at the time it is there, waits
// while not, slips off to a hiding zone or back along its trail when where it waits will be
// seen, and runs for a hiding zone once it is seen.
bool Mind::Travel(const Vec3& goal, float radius, std::string& error,
                  const std::function<bool()>& until, bool opensDoors) {
    Engine& e = run_.engine;
    auto path = world_.PathTo(goal);
    if (path.empty()) {
        error = "no way over the floor from " + V(world_.Feet()) + " to " + V(goal);
        return false;
    }
    lastPath_ = path;
    size_t corner = 1;
    int replans = 0, doorsOpened = 0;
    double progressAt = e.clock().unscaledTime, waited = 0, checkAt = -1;
    bool go = !sneaky_, safeHere = true;
    float best = INFINITY;
    bool jumped = false;
    while (true) {
        if (CheckCaught(error)) return false;
        if (e.quitRequested()) {
            error = "the game quit";
            return false;
        }
        const Vec3 feet = world_.Feet();
        if (trail_.empty() || Flat(trail_.back(), feet) > 0.5f) {
            trail_.push_back(feet);
            if (trail_.size() > 400) trail_.erase(trail_.begin());
        }
        if (Flat(feet, goal) < radius || (until && until())) break;
        while (corner < path.size() && Flat(feet, path[corner]) < 0.2f) ++corner;
        if (corner >= path.size()) break;  // as near as the floor goes
        Vec3 aim = path[corner];
        bool walk = true;
        const char* doing = "walking to";
        const float dt = float(e.config().frameTime);
        if (sneaky_) {
            const bool hidden = world_.Body() && world_.Body()->invisible;
            if (world_.Hunted() && !hidden) {
                if (!Hide(error)) return false;
                path = world_.PathTo(goal);
                if (path.empty()) {
                    error = "no way from the hiding place " + V(world_.Feet()) + " to " + V(goal);
                    return false;
                }
                lastPath_ = path;
                corner = 1;
                progressAt = e.clock().unscaledTime;
                best = INFINITY;
                checkAt = -1;
                continue;
            }
            // Goes only when the whole way there, and a moment at the end, stays out of sight
            // as the neighbour's walk will be; asked again a few times a second.
            if (e.clock().unscaledTime >= checkAt) {
                checkAt = e.clock().unscaledTime + 0.25;
                std::vector<Vec3> rest{feet};
                rest.insert(rest.end(), path.begin() + long(corner), path.end());
                go = world_.SeenAlong(rest, kSneakSpeed, kDwell, DoorPauses(world_, rest)) ==
                     INFINITY;
                safeHere = go || hidden || world_.SeenAlong({feet}, 0, kStandFor) == INFINITY;
            }
            if (!go) {
                walk = false;
                doing = "waiting, next";
                waited += dt;
                progressAt = e.clock().unscaledTime;
                if (waited > kMostWait) {
                    hands_.LetGo();
                    error = "waited " + Fixed(waited, 0) + " s and the way to " + V(goal) +
                            " never came clear of the neighbour";
                    return false;
                }
                if (!safeHere) {
                    hands_.LetGo();
                    if (!Retreat(error)) return false;
                    path = world_.PathTo(goal);
                    if (path.empty()) {
                        error = "no way on from " + V(world_.Feet()) + " to " + V(goal);
                        return false;
                    }
                    lastPath_ = path;
                    corner = 1;
                    best = INFINITY;
                    checkAt = -1;
                    progressAt = e.clock().unscaledTime;
                    continue;
                }
            }
        }
        if (walk && opensDoors && doorsOpened < 8) {
            // A closed door across the next stretch: open it first.
            Door* shut = nullptr;
            const Vec3 next =
                feet + (aim - feet) * std::min(1.f, 1.2f / std::max(Flat(aim, feet), 1e-3f));
            for (Door* door : world_.Doors())
                for (const BoxCollider* leaf :
                     Closed(*door) ? Leaves(*door) : std::vector<const BoxCollider*>{})
                    if (Crosses(*leaf, feet, next, 0.45f)) shut = door;
            if (shut) {
                hands_.LetGo();
                ++doorsOpened;
                if (!OpenDoor(*shut, error)) return false;
                path = world_.PathTo(goal);
                if (path.empty()) {
                    error = "no way on through " + shut->gameObject()->Path() + " to " + V(goal);
                    return false;
                }
                lastPath_ = path;
                corner = 1;
                best = INFINITY;
                progressAt = e.clock().unscaledTime;
                continue;
            }
        }
        if (trace_ && (e.clock().unscaledTime - tracedAt_ >= 1 || doing != traced_)) {
            tracedAt_ = e.clock().unscaledTime;
            traced_ = doing;
            run_.out << "bot trace " << Fixed(tracedAt_, 1) << " s: at " << V(feet) << " " << doing
                     << " " << V(aim);
            for (const Neighbour* n : world_.Neighbours())
                run_.out << "; neighbour " << ToString(n->state()) << " at "
                         << V(n->transform()->position());
            run_.out << "\n";
        }
        const float yaw = hands_.SteerTowards(aim);
        hands_.Hold(KeyCode::W, walk && std::fabs(yaw) < 30);
        hands_.Hold(KeyCode::LeftShift, walk && running_);
        hands_.Frame();
        if (!walk) continue;
        const float d = Flat(world_.Feet(), aim);
        if (d < best - 0.05f) {
            best = d;
            progressAt = e.clock().unscaledTime;
        }
        const double stuck = e.clock().unscaledTime - progressAt;
        if (stuck > 1.0 && !jumped) {
            hands_.Press(KeyCode::Space);  // a low ledge or a lip in the floor
            jumped = true;
        }
        if (stuck > 2.0) {
            if (++replans > 4) {
                hands_.LetGo();
                error = "stuck on the way to " + V(goal);
                return false;
            }
            // Something moved into the way since the floor was baked (a door swung shut).
            world_.Rebake();
            path = world_.PathTo(goal);
            if (path.empty()) {
                hands_.LetGo();
                error = "lost the way to " + V(goal);
                return false;
            }
            lastPath_ = path;
            corner = 1;
            best = INFINITY;
            jumped = false;
            progressAt = e.clock().unscaledTime;
        }
        if (Flat(world_.Feet(), aim) < 0.2f) best = INFINITY;
    }
    hands_.Hold(KeyCode::W, false);
    hands_.Hold(KeyCode::LeftShift, false);
    return true;
}

}  // namespace sh::bot
