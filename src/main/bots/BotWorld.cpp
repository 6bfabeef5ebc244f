// What the bot reads of the world to plan: the player, the task list and the task objects, its
// own bake of the walkable floor, the neighbours with where their walk takes them, and the
// hiding zones. None of it changes the game.
#include "gameplay/InvisiblePlayer.h"
#include "gameplay/Task.h"
#include "gameplay/TaskManager.h"
#include "gameplay/UIController.h"
#include "main/bots/Bot.h"
#include "platform/kit/Kit.h"
#include "platform/kit/KitNavigation.h"
#include "platform/kit/KitQueries.h"
#include "platform/kit/Neighbour.h"
#include "platform/kit/NeighbourPerception.h"
#include "props/Door.h"

#include <algorithm>
#include <cmath>

namespace sh::bot {

namespace {

template <class T, class F>
void EachComponent(const GameObject& o, F&& visit) {
    for (auto& c : o.components())
        if (T* t = dynamic_cast<T*>(c.get())) visit(*t);
    for (auto& child : o.children()) EachComponent<T>(*child, visit);
}

template <class T>
std::vector<T*> AllOf(const Engine& engine) {
    return engine.FindComponents<T>(true);
}

float Flat(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

Vec3 FlatUnit(const Vec3& v) {
    const Vec3 f(v.x, 0, v.z);
    const float l = glm::length(f);
    return l > 1e-5f ? f / l : Vec3(0);
}

// Where a neighbour stands and looks at one moment of its predicted walk; `allRound` while it
// looks about (searching, investigating) or keeps its eyes on the player.
struct Pose {
    Vec3 feet;
    Vec3 forward;
    bool allRound = false;
};

// The predicted walk is sampled this often (seconds).
constexpr float kPoseStep = 0.4f;

// Its walk for the next `horizon` seconds along the corners it is following, then on along its
// round (`legs[i]` runs from waypoint i to the next, over its floor): a sketch, good enough to
// keep out of its way.
std::vector<Pose> Predict(const Neighbour& n, float horizon,
                          const std::vector<std::vector<Vec3>>& legs) {
    std::vector<Pose> poses;
    const NeighbourState state = n.state();
    const bool allRound = state == NeighbourState::Chase || state == NeighbourState::Attack ||
                          state == NeighbourState::Search || state == NeighbourState::Investigate;
    const Vec3 feet = n.transform()->position();
    poses.push_back({feet, n.transform()->forward(), allRound});
    std::vector<Vec3> ahead;
    const auto& path = n.path();
    // The corner it is heading for: the end of the segment nearest to its feet.
    size_t next = path.size();
    float best = INFINITY;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec3 a = path[i], b = path[i + 1];
        const Vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0 ? std::clamp(glm::dot(feet - a, ab) / len2, 0.f, 1.f) : 0.f;
        const float d = glm::length(a + ab * t - feet);
        if (d < best) {
            best = d;
            next = i + 1;
        }
    }
    for (size_t i = next; i < path.size(); ++i) ahead.push_back(path[i]);
    const bool onRound = state == NeighbourState::Patrol || state == NeighbourState::Return;
    if (onRound && !n.waypoints.empty()) {
        // Past the end of the path it walks on to the waypoints after the one it is heading for.
        const Vec3 end = ahead.empty() ? feet : ahead.back();
        size_t at = 0;
        float nearest = INFINITY;
        for (size_t i = 0; i < n.waypoints.size(); ++i) {
            if (Transform* w = n.waypoints[i].Get()) {
                const float d = glm::length(w->position() - end);
                if (d < nearest) nearest = d, at = i;
            }
        }
        for (size_t k = 0; k < n.waypoints.size(); ++k) {
            const size_t from = (at + k) % n.waypoints.size();
            if (from < legs.size() && !legs[from].empty()) {
                ahead.insert(ahead.end(), legs[from].begin() + 1, legs[from].end());
            } else if (Transform* w = n.waypoints[(from + 1) % n.waypoints.size()].Get()) {
                ahead.push_back(w->position());
            }
        }
    }
    const float speed = state == NeighbourState::Chase || state == NeighbourState::Search
                            ? n.chaseSpeed
                            : n.walkSpeed;
    Vec3 at = feet;
    size_t corner = 0;
    for (float t = kPoseStep; t <= horizon + 1e-4f; t += kPoseStep) {
        float budget = speed * kPoseStep;
        Vec3 heading = poses.back().forward;
        while (budget > 0 && corner < ahead.size()) {
            const Vec3 to = ahead[corner] - at;
            const float d = glm::length(Vec3(to.x, 0, to.z));
            if (d <= budget) {
                at = ahead[corner++];
                budget -= d;
                if (d > 1e-4f) heading = to;
            } else {
                at += to * (budget / d);
                heading = to;
                budget = 0;
            }
        }
        // Where it has arrived to look about, it looks every way.
        poses.push_back({at, FlatUnit(heading), allRound});
    }
    return poses;
}

// A solid box as triangles facing outwards, as the floor's baker takes them.
void AddBox(NavMeshInput& input, const BoxCollider& box) {
    const Mat4 toWorld = box.transform()->LocalToWorld();
    const uint32_t first = uint32_t(input.vertices.size());
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner =
            box.center +
            box.size * 0.5f * Vec3(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f);
        input.vertices.push_back(Vec3(toWorld * glm::vec4(corner, 1)));
    }
    const Vec3 middle = Vec3(toWorld * glm::vec4(box.center, 1));
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        const Vec3 a = input.vertices[first + f[0]], b = input.vertices[first + f[1]],
                   c = input.vertices[first + f[2]];
        const bool outwards = glm::dot(glm::cross(b - a, c - a), (a + c) * 0.5f - middle) > 0;
        const int order[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
        for (const auto& t : order) {
            input.indices.push_back(first + uint32_t(t[0]));
            input.indices.push_back(first + uint32_t(outwards ? t[1] : t[2]));
            input.indices.push_back(first + uint32_t(outwards ? t[2] : t[1]));
        }
    }
}

}  // namespace

PlayerController* World::Body() const {
    return body_.Get(engine_);
}

CameraControl* World::Look() const {
    return look_.Get(engine_);
}

Vec3 World::Feet() const {
    PlayerController* b = Body();
    return b ? b->transform()->position() : Vec3(0);
}

TaskManager* World::Tasks() const {
    return TaskManager::instance.Get();
}

UIController* World::Hud() const {
    return UIController::instence.Get();
}

int World::NextTask() const {
    TaskManager* t = Tasks();
    return t ? t->FindNextTaskIndex() : -1;
}

std::string World::TaskName(int number) const {
    TaskManager* t = Tasks();
    if (!t || number < 0 || size_t(number) >= t->taskInfo.size()) return "?";
    return t->taskInfo[size_t(number)].taskDefination;
}

std::vector<Task*> World::TaskObjects(int number) const {
    std::vector<Task*> out;
    for (Task* t : AllOf<Task>(engine_))
        if (t->taskNumber == number) out.push_back(t);
    return out;
}

bool World::Caught() const {
    PlayerController* b = Body();
    if (!b) return true;
    const PlayerHealth* health = kit::FindOnPlayer<PlayerHealth>(b->gameObject());
    return !PlayerInputEnabled(b->gameObject()) || (health && health->dead);
}

const NavMesh& World::Mesh() {
    // The neighbours' floor serves until the scenery changes under it; a bake costs a good part
    // of a short game's wall time.
    if (baked_ && engine_.scenes().activeSceneName() == bakedScene_) return mesh_;
    baked_ = false;
    const NavMesh& shared = KitNavigation::Of(engine_).Mesh();
    if (shared.IsBuilt()) return shared;
    Rebake();
    return mesh_;
}

void World::Forget() {
    baked_ = false;
    signature_.reset();
}

NavMeshInput World::Scenery(bool narrow) const {
    // A little wider than the player's capsule, so its corners keep clear of the walls; or, for
    // the narrow ways (steep steps between walls), a little slimmer.
    NavAgentSettings agent = KitNavigation::Of(engine_).agent;
    if (PlayerController* b = Body()) {
        agent.radius =
            narrow ? b->capsuleRadius - 0.1f : std::max(agent.radius, b->capsuleRadius + 0.05f);
        agent.maxClimb = std::min(agent.maxClimb, b->stepHeight + 0.04f);
    }
    NavMeshInput input = CollectSceneGeometry(engine_, agent).input;
    input.name = "the bot's floor";
    // The bot bakes again after every change to the scenery: only the floor round what the game
    // is played on (the tasks, the doors, the hiding places, where the player stands), not the
    // whole landscape, which is most of a bake's cost.
    Vec3 lo(INFINITY), hi(-INFINITY);
    auto take = [&](const Vec3& p) { lo = glm::min(lo, p), hi = glm::max(hi, p); };
    take(Feet());
    for (Task* t : AllOf<Task>(engine_)) take(t->transform()->position());
    for (Door* d : Doors()) take(d->transform()->position());
    for (const Vec3& spot : HidingSpots()) take(spot);
    const Vec3 margin(6.f, 0.f, 6.f);
    input.keepMin = lo - margin;
    input.keepMax = hi + margin;
    // A door standing open is a wall beside its doorway until it closes again; a closed one is
    // left out, since the bot opens it on its way.
    for (Door* door : Doors()) {
        const Animation* animation = door->_Animation.Get();
        if (!animation || (door->num == 0 && !animation->isPlaying())) continue;
        EachComponent<BoxCollider>(*animation->gameObject(), [&](BoxCollider& b) {
            if (!b.isTrigger && b.gameObject()->activeInHierarchy()) AddBox(input, b);
        });
    }
    return input;
}

double World::Signature(const NavMeshInput& input) {
    double sum = double(input.vertices.size());
    for (size_t i = 0; i < input.vertices.size(); ++i) {
        const Vec3& v = input.vertices[i];
        sum += (v.x * 1.3 + v.y * 2.7 + v.z * 3.1) * double(1 + i % 7);
    }
    return sum;
}

bool World::RebakeIfChanged() {
    const NavMeshInput input = Scenery();
    const double now = Signature(input);
    if (!signature_) signature_ = now;  // the floor in use was baked from this
    if (std::fabs(now - *signature_) < 1e-3) return false;
    Rebake();
    return true;
}

void World::Rebake() {
    const NavMeshInput input = Scenery();
    signature_ = Signature(input);
    mesh_.Build(input);
    baked_ = true;
    bakedAt_ = engine_.clock().unscaledTime;
    bakedScene_ = engine_.scenes().activeSceneName();
}

std::optional<Vec3> World::OnMesh(const Vec3& p) {
    const NavMesh& mesh = Mesh();
    for (const Vec3 reach : {Vec3(0.6f, 2.f, 0.6f), Vec3(1.2f, 2.5f, 1.2f), Vec3(2.5f, 3.f, 2.5f)})
        if (auto q = mesh.ClosestPoint(p, reach)) return q;
    return std::nullopt;
}

std::vector<Vec3> World::PathTo(const Vec3& goal) {
    for (int pass = 0; pass < 2; ++pass) {
        auto start = OnMesh(Feet());
        auto end = OnMesh(goal);
        if (start && end) {
            auto path = Mesh().FindPath(*start, *end);
            if (!path.empty()) return path;
        }
        // The scenery may have changed since the bake (a door swung, an object hidden); if it
        // has not, baking again finds the same floor at the cost of a good part of a frame.
        if (engine_.clock().unscaledTime - bakedAt_ < 0.5 || !RebakeIfChanged()) break;
    }
    // The floor nearest to the goal is an island (the top of a bed): the floor round it, from
    // where the last step is a climb or a jump.
    const NavMesh& mesh = Mesh();
    auto start = OnMesh(Feet());
    if (!start) return {};
    // A goal in the air (a hatch overhead) is reached from the floor beneath it.
    for (float drop : {0.5f, 1.f, 1.5f}) {
        auto end = OnMesh(goal - Vec3(0, drop, 0));
        if (!end || Flat(*end, goal) > 0.6f) continue;
        auto path = mesh.FindPath(*start, *end);
        if (!path.empty()) return path;
    }
    for (float r = 0.4f; r <= 2.6f; r += 0.4f) {
        std::vector<Vec3> best;
        float nearest = INFINITY;
        for (int k = 0; k < 24; ++k) {
            const float a = float(k / 2) * 0.5236f;
            const Vec3 probe =
                goal + Vec3(r * std::cos(a), k % 2 == 0 ? 0.f : -1.f, r * std::sin(a));
            auto at = mesh.ClosestPoint(probe, Vec3(0.3f, 1.5f, 0.3f));
            if (!at || Flat(*at, goal) >= nearest) continue;
            auto path = mesh.FindPath(*start, *at);
            if (path.empty()) continue;
            nearest = Flat(*at, goal);
            best = path;
        }
        if (!best.empty()) return best;
    }
    // A way too narrow for the roomy floor (the attic's steps between walls): the slim one,
    // baked for the scenery as it stands.
    if (bakedAt_ != narrowAt_) {
        narrow_.Build(Scenery(true));
        narrowAt_ = bakedAt_;
    }
    if (auto start = narrow_.ClosestPoint(Feet(), Vec3(0.6f, 2.f, 0.6f))) {
        if (auto end = narrow_.ClosestPoint(goal, Vec3(0.6f, 2.f, 0.6f))) {
            auto path = std::fabs(end->y - goal.y) < 1.5f ? narrow_.FindPath(*start, *end)
                                                          : std::vector<Vec3>{};
            if (!path.empty()) return path;
        }
    }
    return {};
}

const World::Census& World::Counted() const {
    const int64_t frame = engine_.clock().frameCount;
    const std::string& scene = engine_.scenes().activeSceneName();
    const void* tasks = TaskManager::instance.Get();
    auto gone = [](const auto& refs) {
        return std::any_of(refs.begin(), refs.end(), [](const auto& r) { return !r; });
    };
    const uint64_t changes = engine_.ComponentChanges<Neighbour>() +
                             engine_.ComponentChanges<Door>() +
                             engine_.ComponentChanges<InvisiblePlayer>();
    if (censusFrame_ < 0 || frame < censusFrame_ || changes != censusChanges_ ||
        scene != censusScene_ || tasks != censusTasks_ || gone(census_.neighbours) ||
        gone(census_.doors) || gone(census_.zones)) {
        censusFrame_ = frame;
        censusChanges_ = changes;
        censusScene_ = scene;
        censusTasks_ = tasks;
        census_ = {};
        for (Neighbour* n : AllOf<Neighbour>(engine_)) census_.neighbours.emplace_back(n);
        for (Door* d : AllOf<Door>(engine_)) census_.doors.emplace_back(d);
        for (InvisiblePlayer* z : AllOf<InvisiblePlayer>(engine_)) census_.zones.emplace_back(z);
    }
    return census_;
}

std::vector<Neighbour*> World::Neighbours() const {
    std::vector<Neighbour*> out;
    for (const Ref<Neighbour>& n : Counted().neighbours)
        if (n && n->isActiveAndEnabled()) out.push_back(n.Get());
    return out;
}

std::vector<Door*> World::Doors() const {
    std::vector<Door*> out;
    for (const Ref<Door>& d : Counted().doors)
        if (d) out.push_back(d.Get());
    return out;
}

bool World::Clear(const Vec3& from, const Vec3& to, const GameObject* except) const {
    PhysicsSystem* physics = PhysicsSystem::Of(engine_);
    const float length = glm::distance(from, to);
    if (!physics || length < 1e-4f) return true;
    const PlayerController* b = Body();
    const GameObject* player = b ? b->gameObject()->root() : nullptr;
    const auto& neighbours = Neighbours();
    // As the neighbour's eyes take it: door leaves stop the line, glass does not.
    return !kit::FirstHit(*physics, from, to - from, length, Neighbour::kSightMask,
                          [&](const RaycastHit& hit) {
                              if (!Neighbour::BlocksSight(hit)) return false;
                              const GameObject* o = hit.gameObject();
                              if (kit::IsUnder(o, player) || (except && kit::IsUnder(o, except)))
                                  return false;
                              for (const Neighbour* n : neighbours)
                                  if (kit::IsUnder(o, n->gameObject()->root())) return false;
                              return true;
                          })
                .has_value();
}

const std::vector<std::vector<Vec3>>& World::Round(const Neighbour& n) const {
    const std::string scene = engine_.scenes().activeSceneName();
    if (roundOf_.Get() == &n && roundScene_ == scene) return round_;
    roundOf_ = Ref<Neighbour>(const_cast<Neighbour*>(&n));
    roundScene_ = scene;
    round_.clear();
    const NavMesh& mesh = KitNavigation::Of(engine_).Mesh();
    const size_t count = n.waypoints.size();
    for (size_t i = 0; i < count; ++i) {
        const Transform* a = n.waypoints[i].Get();
        const Transform* b = n.waypoints[(i + 1) % count].Get();
        round_.push_back(a && b && mesh.IsBuilt() ? mesh.FindPath(a->position(), b->position())
                                                  : std::vector<Vec3>{});
    }
    return round_;
}

bool World::SeenFrom(const Neighbour& n, const Vec3& eyeFeet, const Vec3& forward, bool allRound,
                     const Vec3& feet) const {
    const PlayerController* b = Body();
    if (!b) return false;
    const float h = b->capsuleHeight;
    const Vec3 points[] = {feet + Vec3(0, h * 0.9f, 0), feet + Vec3(0, h * 0.55f, 0),
                           feet + Vec3(0, 0.3f, 0)};
    // A margin over its real senses: the bot keeps a little further off than it must.
    PerceptionSettings sight;
    sight.viewDistance = n.viewDistance + 1.5f;
    sight.halfAngleDegrees = allRound ? 180.f : std::min(180.f, n.viewAngle * 0.5f + 12.f);
    const NeighbourPerception eyes(sight, "bot");
    const GameObject* self = n.gameObject()->root();
    LineBlockedFn blocked = [&](glm::vec3 from, glm::vec3 to) { return !Clear(from, to, self); };
    SightInput in;
    in.eye = eyeFeet + Vec3(0, n.eyeHeight, 0);
    in.forward = glm::length(forward) > 0 ? forward : n.transform()->forward();
    in.targets = points;
    return eyes.See(in, blocked).seen;
}

bool World::Exposed(const Vec3& feet, float horizon) const {
    if (InHidingZone(feet)) return false;
    for (const Neighbour* n : Neighbours())
        for (const Pose& pose : Predict(*n, horizon, Round(*n)))
            if (SeenFrom(*n, pose.feet, pose.forward, pose.allRound, feet)) return true;
    return false;
}

float World::SeenAlong(const std::vector<Vec3>& route, float speed, float dwell,
                       const std::vector<float>& pauses) const {
    if (route.empty()) return INFINITY;
    // When the walker reaches each corner, and when it leaves it again.
    std::vector<float> reach(route.size()), leave(route.size());
    for (size_t i = 0; i < route.size(); ++i) {
        const float step =
            i == 0 || speed <= 0 ? 0.f : glm::distance(route[i - 1], route[i]) / speed;
        reach[i] = i == 0 ? 0.f : leave[i - 1] + step;
        leave[i] = reach[i] + (i < pauses.size() ? pauses[i] : 0.f);
    }
    auto where = [&](float t) {
        for (size_t i = 0; i < route.size(); ++i) {
            if (t <= leave[i]) {
                if (i == 0 || t >= reach[i]) return route[i];
                const float f = (t - leave[i - 1]) / std::max(reach[i] - leave[i - 1], 1e-6f);
                return route[i - 1] + (route[i] - route[i - 1]) * f;
            }
        }
        return route.back();
    };
    const float horizon = leave.back() + dwell;
    float first = INFINITY;
    for (const Neighbour* n : Neighbours()) {
        const std::vector<Pose> poses = Predict(*n, horizon + kPoseStep, Round(*n));
        for (size_t k = 0; k < poses.size() && float(k) * kPoseStep <= horizon + 1e-4f; ++k) {
            const float t = float(k) * kPoseStep;
            if (t >= first) break;
            const Vec3 p = where(t);
            if (InHidingZone(p)) continue;
            // Its walk and the bot's are both guesses: the poses a step either side count too.
            bool seen = false;
            for (size_t j = k > 0 ? k - 1 : 0; j <= std::min(k + 1, poses.size() - 1) && !seen;
                 ++j) {
                const Pose& pose = poses[j];
                seen = (std::fabs(pose.feet.y - p.y) < 1.5f && Flat(pose.feet, p) < 2.f) ||
                       SeenFrom(*n, pose.feet, pose.forward, pose.allRound, p);
            }
            if (seen) {
                first = t;
                break;
            }
        }
    }
    return first;
}

bool World::InHidingZone(const Vec3& feet) const {
    for (const Ref<InvisiblePlayer>& ref : Counted().zones) {
        InvisiblePlayer* zone = ref.Get();
        if (!zone) continue;
        if (!zone->gameObject()->activeInHierarchy()) continue;
        const auto* box = zone->GetComponent<BoxCollider>();
        if (!box || !box->isTrigger) continue;
        const Vec3 local = Vec3(glm::inverse(zone->transform()->LocalToWorld()) *
                                glm::vec4(feet + Vec3(0, 0.5f, 0), 1)) -
                           box->center;
        const Vec3 half = box->size * 0.5f;
        if (std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y &&
            std::fabs(local.z) <= half.z)
            return true;
    }
    return false;
}

bool World::Near(const Vec3& feet, float distance) const {
    for (const Neighbour* n : Neighbours()) {
        const Vec3 at = n->transform()->position();
        if (std::fabs(at.y - feet.y) < 1.5f &&
            glm::length(Vec2(at.x - feet.x, at.z - feet.z)) < distance)
            return true;
    }
    return false;
}

bool World::Hunted() const {
    for (const Neighbour* n : Neighbours()) {
        const NeighbourState s = n->state();
        if ((s == NeighbourState::Chase || s == NeighbourState::Attack) && n->seesPlayer())
            return true;
    }
    return false;
}

std::vector<Vec3> World::HidingSpots() const {
    std::vector<Vec3> out;
    for (const Ref<InvisiblePlayer>& ref : Counted().zones) {
        InvisiblePlayer* zone = ref.Get();
        if (!zone) continue;
        if (!zone->gameObject()->activeInHierarchy()) continue;
        const Collider* c = zone->GetComponent<Collider>();
        if (!c || !c->isTrigger) continue;
        out.push_back(zone->transform()->position() + c->center);
    }
    return out;
}

}  // namespace sh::bot
