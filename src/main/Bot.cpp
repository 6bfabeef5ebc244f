// The bots' minds. The story bot plays a whole game from the start popup to the game-complete
// popup, keeping out of the neighbour's sight by waiting, backing off and hiding; the careless
// bot walks straight at each task until it is caught, then checks the game-over hint and that
// replay resumes at that task. Each plans from the task list and the walkable floor alone.
#include "main/Bot.h"

#include "gameplay/Task.h"
#include "gameplay/TaskManager.h"
#include "gameplay/UIController.h"
#include "gameplay/pickupItem.h"
#include "platform/kit/Kit.h"
#include "platform/kit/KitQueries.h"
#include "platform/kit/Neighbour.h"
#include "platform/ui/Ui.h"
#include "props/Door.h"
#include "props/EventTrig.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <ostream>

namespace sh::bot {

namespace {

float Flat(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

float PathLength(const std::vector<Vec3>& path) {
    float l = 0;
    for (size_t i = 1; i < path.size(); ++i) l += glm::distance(path[i - 1], path[i]);
    return l;
}

bool Shown(const Ref<GameObject>& o) {
    return o.Get() && o.Get()->activeInHierarchy();
}

// The middle of what the player must touch: its trigger if it has one, else its first collider.
Vec3 TargetPoint(const GameObject& o) {
    const Collider* chosen = nullptr;
    for (auto& c : o.components()) {
        auto* col = dynamic_cast<const Collider*>(c.get());
        if (!col || !col->enabled()) continue;
        if (!chosen || (col->isTrigger && !chosen->isTrigger)) chosen = col;
    }
    const Vec3 center = chosen ? chosen->center : Vec3(0);
    return Vec3(o.transform()->LocalToWorld() * glm::vec4(center, 1));
}

// A box's world frame: its middle, its thin axis (the normal of a pane or a door leaf), its
// long axis and the lengths along both.
struct Slab {
    Vec3 center, normal, along;
    float length = 0;
    float height = 0;
};

Slab SlabOf(const BoxCollider& box) {
    const Transform* t = box.transform();
    const Vec3 size = box.size * t->lossyScale();
    Slab s;
    s.center = Vec3(t->LocalToWorld() * glm::vec4(box.center, 1));
    const Quat r = t->rotation();
    const Vec3 x = r * Vec3(1, 0, 0), z = r * Vec3(0, 0, 1);
    const bool thinX = std::fabs(size.x) < std::fabs(size.z);
    s.normal = glm::normalize(Vec3((thinX ? x : z).x, 0, (thinX ? x : z).z));
    s.along = glm::normalize(Vec3((thinX ? z : x).x, 0, (thinX ? z : x).z));
    s.length = std::fabs(thinX ? size.z : size.x);
    s.height = std::fabs(size.y);
    return s;
}

// The button under `panel` that a scene binds to `method`; else the first one shown.
GameObject* ButtonFor(GameObject* panel, const std::string& method) {
    if (!panel) return nullptr;
    GameObject* first = nullptr;
    std::vector<GameObject*> todo{panel};
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        if (Button* b = o->GetComponent<Button>(); b && o->activeInHierarchy()) {
            for (const EventBinding& binding : b->onClick.bindings)
                if (binding.method == method) return o;
            if (!first) first = o;
        }
        for (auto& c : o->children()) todo.push_back(c.get());
    }
    return first;
}

template <class T, class F>
void Each(const GameObject& o, F&& visit) {
    for (auto& c : o.components())
        if (T* t = dynamic_cast<T*>(c.get())) visit(*t);
    for (auto& child : o.children()) Each<T>(*child, visit);
}

template <class T>
std::vector<T*> AllOf(const Engine& engine) {
    std::vector<T*> out;
    for (auto& r : engine.roots()) Each<T>(*r, [&](T& t) { out.push_back(&t); });
    return out;
}

bool IsCarried(const Task& t) {
    return t.picupItem && t.showItemOnPlayerHand;
}

// The leaves of a door: the solid boxes its hinge's animation swings.
std::vector<const BoxCollider*> Leaves(const Door& door) {
    std::vector<const BoxCollider*> out;
    if (const Animation* animation = door._Animation.Get())
        Each<BoxCollider>(*animation->gameObject(), [&](BoxCollider& b) {
            if (!b.isTrigger && b.gameObject()->activeInHierarchy()) out.push_back(&b);
        });
    return out;
}

bool Closed(const Door& door) {
    const Animation* animation = door._Animation.Get();
    return animation && door.num == 0 && !animation->isPlaying();
}

// Whether the flat segment from `a` to `b` passes within `margin` of a leaf's footprint, on the
// leaf's own floor (not under a door upstairs).
bool Crosses(const BoxCollider& leaf, const Vec3& a, const Vec3& b, float margin) {
    const Slab s = SlabOf(leaf);
    const float above = s.center.y - std::min(a.y, b.y);
    if (above < 0 || above > s.height) return false;
    const float halfAlong = s.length * 0.5f + margin, halfAcross = 0.05f + margin;
    for (int k = 0; k <= 10; ++k) {
        const Vec3 p = a + (b - a) * (float(k) / 10.f) - s.center;
        if (std::fabs(glm::dot(p, s.along)) <= halfAlong &&
            std::fabs(glm::dot(Vec3(p.x, 0, p.z), s.normal)) <= halfAcross)
            return true;
    }
    return false;
}

// How the sneaking bot times its way past the neighbour: the pace it walks at (a little under
// the player's walk, for the turns), how long it means to linger where it goes, how long where it
// waits must stay out of sight, and how long it waits at most for one way to come clear.
constexpr float kSneakSpeed = 2.f;
constexpr float kDwell = 2.5f;
constexpr float kStandFor = 3.f;
constexpr double kMostWait = 300;

// A closed door on the way costs the walk to where it opens from and its swing: the bot stands
// before it this long.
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

class Mind {
public:
    Mind(ScenarioRun& run, bool sneaky)
        : run_(run), world_(run.engine), hands_(run), sneaky_(sneaky) {}

    World& world() { return world_; }
    Hands& hands() { return hands_; }
    bool caught() const { return caught_; }
    void SetRunning(bool running) { running_ = running; }
    // A line a second of where it is, what it does and where the neighbours are.
    void SetTrace(bool trace) { trace_ = trace; }

    bool StartGame(std::string& error);
    bool DoTask(int number, std::string& error);
    // Where the bot is and the way it was going, for a report of where it got stuck.
    std::string Where() const;

private:
    // Ends early once `until` holds (the item is on offer, the task is done).
    bool Travel(const Vec3& goal, float radius, std::string& error,
                const std::function<bool()>& until = {}, bool opensDoors = true);
    bool Approach(Task& task, std::string& error);
    bool Break(Breakable& glass, int number, std::string& error);
    bool OpenDoorTowards(const Vec3& goal, std::string& error);
    bool OpenDoor(Door& door, std::string& error);
    bool CarryInto(EventTrig& zone, std::string& error);
    bool Hide(std::string& error);
    bool Retreat(std::string& error);
    bool WaitFor(double seconds, const std::function<bool()>& done);
    bool CheckCaught(std::string& error);

    ScenarioRun& run_;
    World world_;
    Hands hands_;
    bool sneaky_;
    bool running_ = false;
    bool caught_ = false;
    bool trace_ = false;
    double tracedAt_ = -1;
    const char* traced_ = "";
    std::vector<Vec3> lastPath_;
    std::vector<Vec3> trail_;
};

std::string Mind::Where() const {
    std::string out = "at " + V(const_cast<World&>(world_).Feet());
    if (!lastPath_.empty()) {
        out += "; last path";
        for (const Vec3& p : lastPath_) out += " " + V(p);
    }
    return out;
}

bool Mind::WaitFor(double seconds, const std::function<bool()>& done) {
    const double end = run_.engine.clock().unscaledTime + seconds;
    while (!done()) {
        if (run_.engine.clock().unscaledTime >= end || run_.engine.quitRequested()) return false;
        hands_.Frame();
    }
    return true;
}

bool Mind::CheckCaught(std::string& error) {
    if (!world_.Caught()) return false;
    caught_ = true;
    hands_.LetGo();
    error = "caught by the neighbour";
    return true;
}

bool Mind::StartGame(std::string& error) {
    if (!WaitFor(5, [&] { return world_.Hud() && Shown(world_.Hud()->popupGameStart); })) {
        error = "no start popup on the HUD within 5 s";
        return false;
    }
    UIController* hud = world_.Hud();
    if (!hands_.Tap(ButtonFor(hud->popupGameStart.Get(), "OnCLickLevelStart"), error)) return false;
    hands_.Frame();
    if (Shown(hud->popupTasks) &&
        !hands_.Tap(ButtonFor(hud->popupTasks.Get(), "OnClickHideTaskPanel"), error))
        return false;
    hands_.Frame();
    world_.Forget();
    trail_.clear();
    return true;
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

// Walks to the task's object and touches it; an item on offer is taken with the pick-up button.
bool Mind::Approach(Task& task, std::string& error) {
    const Ref<GameObject> object = task.gameObject();
    const Vec3 target = TargetPoint(*object.Get());
    UIController* hud = world_.Hud();
    auto offered = [&] {
        return hud && Shown(hud->pickupButtun) && pickupItem::_itemToPic.Get() == object.Get();
    };
    auto done = [&] {
        if (IsCarried(task)) return pickupItem::InHand(object.Get()) || offered();
        if (task.picupItem)
            return offered() || TaskManager::StoredTaskValue(run_.engine, task.taskNumber) == 1;
        return TaskManager::StoredTaskValue(run_.engine, task.taskNumber) == 1;
    };
    if (!Travel(target, 0.3f, error, done)) return false;
    // The last step: straight at it, as a player leans into what the floor stops short of.
    // Pressed against something (a bed, a low ledge), it jumps up onto it.
    const double start = run_.engine.clock().unscaledTime;
    double movedAt = start;
    float nearest = Flat(world_.Feet(), target);
    int jumps = 0;
    while (!done() && object.Get() && object.Get()->activeInHierarchy() &&
           run_.engine.clock().unscaledTime - start < 4) {
        if (CheckCaught(error)) return false;
        if (hud && Shown(hud->taskNeedToComplete)) break;
        const float yaw = hands_.SteerTowards(target);
        hands_.Hold(KeyCode::W, std::fabs(yaw) < 30 && Flat(world_.Feet(), target) > 0.15f);
        hands_.Frame();
        const double now = run_.engine.clock().unscaledTime;
        if (Flat(world_.Feet(), target) < nearest - 0.02f) {
            nearest = Flat(world_.Feet(), target);
            movedAt = now;
        } else if (now - movedAt > 0.4 && jumps < 3) {
            hands_.Press(KeyCode::Space);
            ++jumps;
            movedAt = now;
        }
    }
    hands_.Hold(KeyCode::W, false);
    if (task.picupItem && offered()) {
        if (!hands_.Tap(hud->pickupButtun.Get(), error)) return false;
        hands_.Frame();
    }
    WaitFor(0.3, [&] {
        return TaskManager::StoredTaskValue(run_.engine, task.taskNumber) == 1 ||
               pickupItem::InHand(object.Get());
    });
    return true;
}

// Throws a carried item at a pane until it breaks: picks one up first, then stands a few
// metres off with a clear line to the glass, faces it and holds the drop button.
bool Mind::Break(Breakable& glass, int number, std::string& error) {
    const Ref<GameObject> pane = glass.gameObject();
    if (!pickupItem::GetPickedItem()) {
        Task* item = nullptr;
        float bestLength = INFINITY;
        for (Task* t : AllOf<Task>(run_.engine)) {
            if (!IsCarried(*t) || !t->gameObject()->activeInHierarchy() ||
                pickupItem::InHand(t->gameObject()))
                continue;
            auto path = world_.PathTo(TargetPoint(*t->gameObject()));
            if (path.empty()) continue;
            // An item of the same task first: it is the one the level means for this pane.
            const float length = PathLength(path) + (t->taskNumber == number ? 0.f : 1000.f);
            if (length < bestLength) bestLength = length, item = t;
        }
        if (!item) {
            error = "nothing to throw at " + pane.Get()->Path();
            return false;
        }
        if (!Approach(*item, error)) return false;
        if (!pickupItem::GetPickedItem()) {
            error = "could not take " + item->gameObject()->Path() + " to throw";
            return false;
        }
    }
    const BoxCollider* box = pane.Get()->GetComponent<BoxCollider>();
    if (!box) {
        error = pane.Get()->Path() + " has no box to aim at";
        return false;
    }
    const Slab slab = SlabOf(*box);
    const CameraControl* look = world_.Look();
    const float eyeHeight = look ? look->transform()->position().y - world_.Feet().y : 1.6f;
    std::vector<Vec3> bestPath;
    float bestLength = INFINITY;
    for (float side : {1.f, -1.f}) {
        for (float d : {1.5f, 2.f, 2.5f, 1.2f, 3.f}) {
            const Vec3 want = slab.center + slab.normal * (side * d) - Vec3(0, eyeHeight, 0);
            auto at = world_.OnMesh(want);
            if (!at || Flat(*at, want) > 0.4f) continue;
            if (!world_.Clear(*at + Vec3(0, eyeHeight, 0), slab.center, pane.Get())) continue;
            auto path = world_.PathTo(*at);
            if (path.empty() || PathLength(path) >= bestLength) continue;
            bestLength = PathLength(path);
            bestPath = path;
        }
    }
    if (bestPath.empty()) {
        error = "no place to throw at " + pane.Get()->Path() + " from";
        return false;
    }
    if (!Travel(bestPath.back(), 0.15f, error)) return false;
    if (!hands_.TurnTo(slab.center, error)) return false;
    UIController* hud = world_.Hud();
    if (!hud || !hands_.HoldButton(hud->dropButtun.Get(), 0.45, error)) return false;
    WaitFor(1.5, [&] { return !pane.Get() || glass.broken; });
    return true;
}

// Takes the item the zone waits for (by its name) and walks into the zone holding it.
bool Mind::CarryInto(EventTrig& zone, std::string& error) {
    const std::string name = zone.Trigger.Get()->name();
    Task* item = nullptr;
    for (Task* t : AllOf<Task>(run_.engine))
        if (t->gameObject()->name() == name && t->gameObject()->activeInHierarchy() && t->picupItem)
            item = t;
    if (!item) {
        error = zone.gameObject()->Path() + " waits for '" + name + "', and there is none to carry";
        return false;
    }
    if (!pickupItem::InHand(item->gameObject())) {
        if (!Approach(*item, error)) return false;
        if (!pickupItem::InHand(item->gameObject())) {
            error = "could not take " + item->gameObject()->Path() + " to carry";
            return false;
        }
    }
    const Ref<GameObject> shows = zone.NachObject.Get();
    if (!Travel(TargetPoint(*zone.gameObject()), 0.3f, error,
                [&] { return shows.Get() && shows.Get()->activeInHierarchy(); }))
        return false;
    WaitFor(0.5, [&] { return shows.Get() && shows.Get()->activeInHierarchy(); });
    return true;
}

// A door is worked with Q in one of two ways: from the player's view, looking at its leaf
// within reach, or from its latch, whose look ray must meet the player standing in it.
bool Mind::OpenDoor(Door& door, std::string& error) {
    Animation* animation = door._Animation.Get();
    PlayerController* body = world_.Body();
    if (!animation || !body) return false;
    const bool fromView = kit::IsUnder(door.gameObject(), body->gameObject()->root());
    std::vector<Vec3> bestPath;
    Vec3 aimAt(0);
    float bestLength = INFINITY;
    auto consider = [&](const Vec3& want, const Vec3& aim, float within) {
        auto at = world_.OnMesh(want);
        if (!at || Flat(*at, want) > within) return;
        auto path = world_.PathTo(*at);
        if (path.empty() || PathLength(path) >= bestLength) return;
        bestLength = PathLength(path);
        bestPath = path;
        aimAt = aim;
    };
    if (fromView) {
        const Vec3 pivot = animation->transform()->position();
        for (const BoxCollider* leaf : Leaves(door)) {
            const Slab slab = SlabOf(*leaf);
            float swing = 0;
            for (float s : {-0.5f, 0.5f})
                swing = std::max(swing, Flat(pivot, slab.center + slab.along * (s * slab.length)));
            const float reach = std::max(0.5f, door.RayDistance * 0.88f);
            for (float side : {1.f, -1.f}) {
                for (float along = -0.4f; along <= 0.41f; along += 0.2f) {
                    const Vec3 want = slab.center + slab.normal * (side * reach) +
                                      slab.along * (along * slab.length);
                    if (Flat(want, pivot) < swing + 0.2f) continue;
                    Vec3 aim = slab.center + slab.along * (along * slab.length);
                    aim.y = std::clamp(want.y + 1.6f, slab.center.y - slab.height * 0.4f,
                                       slab.center.y + slab.height * 0.4f);
                    const Vec3 eye(want.x, aim.y, want.z);
                    if (glm::distance(eye, aim) > door.RayDistance - 0.1f) continue;
                    consider(want, aim, 0.4f);
                }
            }
        }
    } else {
        // Anywhere along the latch's ray, on the floor beneath it.
        const Vec3 origin = door.transform()->position();
        const Vec3 ray = door.transform()->forward();
        for (float t = 0.3f; t < door.RayDistance - 0.2f; t += 0.3f)
            consider(origin + ray * t - Vec3(0, origin.y - world_.Feet().y, 0), Vec3(0), 0.12f);
    }
    if (bestPath.empty()) {
        error = "no place to open " + door.gameObject()->Path() + " from";
        return false;
    }
    if (!Travel(bestPath.back(), 0.06f, error, {}, false)) return false;
    if (fromView && !hands_.TurnTo(aimAt, error)) return false;
    hands_.Press(KeyCode::Q);
    hands_.Frame();
    if (!WaitFor(0.2, [&] { return animation->isPlaying() || door.num != 0; })) {
        error = "Q did nothing at " + door.gameObject()->Path();
        return false;
    }
    WaitFor(6, [&] { return !animation->isPlaying(); });
    run_.out << "bot: opened " << animation->gameObject()->Path() << " with Q from "
             << V(world_.Feet());
    for (const BoxCollider* leaf : Leaves(door)) {
        const Slab s = SlabOf(*leaf);
        run_.out << "; leaf " << V(s.center) << " along " << V(s.along) << " " << s.length;
    }
    run_.out << "\n";
    // The leaf stands somewhere else now: beside the doorway, or out of the way it walled up.
    world_.RebakeIfChanged();
    return true;
}

// The goal lies where the floor does not reach: try the closed doors until one opens the way.
bool Mind::OpenDoorTowards(const Vec3& goal, std::string& error) {
    for (Door* door : world_.Doors()) {
        if (!Closed(*door)) continue;
        std::string why;
        if (!OpenDoor(*door, why)) {
            if (caught_) {
                error = why;
                return false;
            }
            continue;
        }
        if (!world_.PathTo(goal).empty()) return true;
    }
    error = "no way over the floor to " + V(goal) + ", and no closed door the bot can open on it";
    return false;
}

bool Mind::DoTask(int number, std::string& error) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (TaskManager::StoredTaskValue(run_.engine, number) == 1) return true;
        if (CheckCaught(error)) return false;
        // What the last step did (planks taken down, a pane broken) may change the ways.
        world_.RebakeIfChanged();
        const auto objects = world_.TaskObjects(number);
        // Something shown to reach or take, by the shortest way.
        Task* best = nullptr;
        Vec3 unreachable(0);
        bool blocked = false;
        float bestLength = INFINITY;
        for (Task* t : objects) {
            if (!t->gameObject()->activeInHierarchy() || IsCarried(*t)) continue;
            const Vec3 target = TargetPoint(*t->gameObject());
            auto path = world_.PathTo(target);
            if (path.empty()) {
                blocked = true;
                unreachable = target;
                continue;
            }
            if (PathLength(path) < bestLength) bestLength = PathLength(path), best = t;
        }
        if (best) {
            if (!Approach(*best, error)) return false;
            UIController* hud = world_.Hud();
            if (TaskManager::StoredTaskValue(run_.engine, number) != 1 && hud &&
                Shown(hud->taskNeedToComplete)) {
                error = "the task wants another done first";
                return false;
            }
            continue;
        }
        if (blocked) {
            if (!OpenDoorTowards(unreachable, error)) return false;
            continue;
        }
        // Hidden: shown once a pane that stands for it breaks.
        Breakable* pane = nullptr;
        for (Task* t : objects) {
            if (t->gameObject()->activeInHierarchy()) continue;
            for (Breakable* b : AllOf<Breakable>(run_.engine)) {
                GameObject* form = b->brokenForm.Get();
                if (!b->broken && b->gameObject()->activeInHierarchy() && form &&
                    kit::IsUnder(t->gameObject(), form))
                    pane = b;
            }
        }
        if (pane) {
            if (!Break(*pane, number, error)) return false;
            continue;
        }
        // Hidden until an item of a certain name is carried into a zone.
        EventTrig* zone = nullptr;
        for (Task* t : objects) {
            if (t->gameObject()->activeInHierarchy()) continue;
            for (EventTrig* z : AllOf<EventTrig>(run_.engine)) {
                GameObject* shows = z->NachObject.Get();
                if (shows && z->Trigger.Get() && !z->DestroyYesNo &&
                    z->gameObject()->activeInHierarchy() && kit::IsUnder(t->gameObject(), shows))
                    zone = z;
            }
        }
        if (zone) {
            if (!CarryInto(*zone, error)) return false;
            continue;
        }
        // Only items to carry: take one.
        for (Task* t : objects) {
            if (IsCarried(*t) && t->gameObject()->activeInHierarchy() &&
                !pickupItem::InHand(t->gameObject())) {
                best = t;
                break;
            }
        }
        if (best) {
            if (!Approach(*best, error)) return false;
            continue;
        }
        error = "nothing the bot knows how to do makes this task done (" +
                std::to_string(objects.size()) + " object(s) stand for it)";
        return false;
    }
    error = "ten tries and the task is still open";
    return false;
}

std::string Stuck(Mind& mind, int task, const std::string& why) {
    return "stuck at task " + std::to_string(task) + " \"" + mind.world().TaskName(task) +
           "\": " + why + "; " + mind.Where();
}

bool Story(ScenarioRun& run, bool trace, std::string& error) {
    Clocks clocks(run.engine);
    Mind mind(run, true);
    mind.SetTrace(trace);
    if (!mind.StartGame(error)) return false;
    int task = mind.world().NextTask();
    while (task != -1) {
        std::string why;
        if (!mind.DoTask(task, why)) {
            mind.hands().LetGo();
            error = "bot story: " + Stuck(mind, task, why);
            return false;
        }
        run.out << "bot story: task " << task << " \"" << mind.world().TaskName(task)
                << "\" done at " << Fixed(clocks.Now().gameSeconds, 1) << " s\n";
        const int next = mind.world().NextTask();
        if (next == task) {
            error = "bot story: task " + std::to_string(task) + " still open after it was done";
            return false;
        }
        task = next;
    }
    mind.hands().LetGo();
    UIController* hud = mind.world().Hud();
    auto complete = [&] { return hud && Shown(hud->popupGameComplete); };
    for (int i = 0; i < 300 && !complete(); ++i) mind.hands().Frame();
    if (!complete()) {
        error = "bot story: every task done, but no game-complete popup";
        return false;
    }
    run.out << "bot story: every task done, the game-complete popup is up: " << Report(clocks.Now())
            << "\n";
    return true;
}

bool Careless(ScenarioRun& run, bool trace, std::string& error) {
    Clocks clocks(run.engine);
    Mind mind(run, false);
    mind.SetTrace(trace);
    mind.SetRunning(true);
    if (!mind.StartGame(error)) return false;
    int task = mind.world().NextTask();
    while (task != -1 && !mind.caught()) {
        std::string why;
        if (!mind.DoTask(task, why) && !mind.caught()) {
            error = "bot careless: " + Stuck(mind, task, why);
            return false;
        }
        if (!mind.caught()) task = mind.world().NextTask();
    }
    if (!mind.caught()) {
        error = "bot careless: every task done and never caught; the neighbour never noticed";
        return false;
    }
    run.out << "bot careless: caught at task " << task << " after "
            << Fixed(clocks.Now().gameSeconds, 1) << " s of game time, " << mind.Where() << "\n";
    World& world = mind.world();
    const int open = world.NextTask();
    const std::string hint =
        world.Tasks() && open >= 0 ? world.Tasks()->taskInfo[size_t(open)].taskHint : std::string();
    UIController* hud = world.Hud();
    auto over = [&] { return hud && Shown(hud->popupGameOver); };
    for (int i = 0; i < 300 && !over(); ++i) mind.hands().Frame();
    if (!over()) {
        error = "bot careless: caught, but no game-over popup";
        return false;
    }
    const Text* message = hud->gameOverMessage.Get();
    if (!message || message->text != hint) {
        error = "bot careless: the game-over popup says \"" + (message ? message->text : "") +
                "\", not the hint of task " + std::to_string(open) + " \"" + hint + "\"";
        return false;
    }
    run.out << "bot careless: the game-over popup shows the hint of task " << open << ": " << hint
            << "\n";
    // Replay: the scene comes again, read in the background, at the same open task.
    const TaskManager* before = world.Tasks();
    if (!mind.hands().Tap(ButtonFor(hud->popupGameOver.Get(), "OnCLickReplay"), error))
        return false;
    const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < wallEnd) {
        UIController* now = world.Hud();
        if (world.Tasks() && world.Tasks() != before && now && Shown(now->popupGameStart)) break;
        mind.hands().Frame();
    }
    if (!world.Tasks() || world.Tasks() == before) {
        error = "bot careless: replay did not bring the play scene back";
        return false;
    }
    if (world.NextTask() != open) {
        error = "bot careless: replay starts at task " + std::to_string(world.NextTask()) +
                ", not at task " + std::to_string(open);
        return false;
    }
    if (!mind.StartGame(error)) return false;
    // A careful player now: the hinted task gets done, so replay did resume there.
    Mind careful(run, true);
    std::string why;
    if (!careful.DoTask(open, why)) {
        error = "bot careless: after replay, " + Stuck(careful, open, why);
        return false;
    }
    careful.hands().LetGo();
    run.out << "bot careless: replay resumed at task " << open
            << " and it is done now: " << Report(clocks.Now()) << "\n";
    return true;
}

}  // namespace

bool Play(ScenarioRun& run, const std::string& name, bool trace, std::string& error) {
    if (name == "story") return Story(run, trace, error);
    if (name == "careless") return Careless(run, trace, error);
    if (name == "levels") return Levels(run, trace, error);
    error = "unknown bot '" + name + "' (story, careless, levels)";
    return false;
}

}  // namespace sh::bot

namespace sh::scenario {

bool Bot(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    const bool trace = a.TakeFlag("--trace");
    if (a.empty()) {
        error = "expected a bot's name (story, careless, levels)";
        return false;
    }
    return bot::Play(run, a[0], trace, error);
}

}  // namespace sh::scenario
