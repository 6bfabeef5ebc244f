// The story and careless bots' mind, shared by the files that each hold one of its jobs: the
// plays and the mind's basics (Bot.cpp), planning a way to what a task needs (BotWay.cpp),
// timing a walk past the neighbour (BotSneak.cpp) and hiding from him (BotHide.cpp). Only the
// bots' own sources include it.
#pragma once

#include "main/bots/Bot.h"

#include <functional>
#include <string>
#include <vector>

class Door;
class EventTrig;

namespace sh {

class BoxCollider;

namespace bot {

inline float Flat(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

inline float PathLength(const std::vector<Vec3>& path) {
    float l = 0;
    for (size_t i = 1; i < path.size(); ++i) l += glm::distance(path[i - 1], path[i]);
    return l;
}

inline bool Shown(const Ref<GameObject>& o) {
    return o.Get() && o.Get()->activeInHierarchy();
}

// The leaves of a door: the solid boxes its hinge's animation swings.
std::vector<const BoxCollider*> Leaves(const Door& door);
bool Closed(const Door& door);
// Whether the flat segment from `a` to `b` passes within `margin` of a leaf's footprint, on the
// leaf's own floor (not under a door upstairs).
bool Crosses(const BoxCollider& leaf, const Vec3& a, const Vec3& b, float margin);

// How the sneaking bot times its way past the neighbour: the pace it walks at (a little under
// the player's walk, for the turns), how long it means to linger where it goes, how long where it
// waits must stay out of sight, and how long it waits at most for one way to come clear.
inline constexpr float kSneakSpeed = 2.f;
inline constexpr float kDwell = 2.5f;
inline constexpr float kStandFor = 3.f;
inline constexpr double kMostWait = 300;

// A closed door on the way costs the walk to where it opens from and its swing: the bot stands
// before it this long.
std::vector<float> DoorPauses(const World& world, const std::vector<Vec3>& route);

// One bot's plan and memory over a game: whether it sneaks, the way it was going and the trail
// it came by.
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

}  // namespace bot
}  // namespace sh
