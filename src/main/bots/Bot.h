// Bots that play the game as a person would: they read the world to plan (where things are, the
// walkable floor, the task list, where the neighbour is and what it is doing) but act only
// through the player's controls (movement keys, run, jump, mouse look and taps on the HUD).
// `bot story`, `bot careless`, `bot levels` in a scenario, or `sneakhouse --bot NAME`.
#pragma once

#include "main/scenario/ScenarioRun.h"
#include "platform/kit/NavMesh.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class Door;
class InvisiblePlayer;
class Task;
class TaskManager;
class UIController;

namespace sh {

class Neighbour;
class PlayerController;
class CameraControl;
class Breakable;

namespace bot {

// One object of a type, as the engine's index of components has it now: the bot asks for the
// player many times a frame, and the index holds the few there are.
template <class T>
class Lookup {
public:
    T* Get(const Engine& engine) { return engine.FindObjectOfType<T>(); }
};

// What the bot knows of the world. Everything here only reads; nothing moves or calls the game.
class World {
public:
    explicit World(Engine& engine) : engine_(engine) {}

    Engine& engine() { return engine_; }
    PlayerController* Body() const;
    CameraControl* Look() const;
    Vec3 Feet() const;
    TaskManager* Tasks() const;
    UIController* Hud() const;
    // The lowest open task, as the HUD names it; -1 when every task is done.
    int NextTask() const;
    std::string TaskName(int number) const;
    // Every object standing for this task, shown or hidden.
    std::vector<Task*> TaskObjects(int number) const;
    // The player was caught: the game-over road has switched the player's input off.
    bool Caught() const;

    // The bot's own copy of the walkable floor, baked from the scenery as it stands now.
    const NavMesh& Mesh();
    void Rebake();
    // A new scene (a replay): back to the neighbours' floor until something changes.
    void Forget();
    // Bakes again when the scenery differs from what the floor in use was baked from (a task's
    // objects hidden, a door swung); whether it did.
    bool RebakeIfChanged();
    std::vector<Vec3> PathTo(const Vec3& goal);
    std::optional<Vec3> OnMesh(const Vec3& p);

    std::vector<Neighbour*> Neighbours() const;
    // Every door of the scene, open or closed.
    std::vector<Door*> Doors() const;
    // Whether a neighbour sees, or within `horizon` seconds of its walk will see, a player
    // standing at `feet`.
    bool Exposed(const Vec3& feet, float horizon) const;
    // How soon a player walking `route` from now at `speed` (standing `pauses[i]` seconds at
    // corner i), then standing at its end for `dwell` seconds, would be seen by a neighbour or
    // come up against one; infinity for never.
    float SeenAlong(const std::vector<Vec3>& route, float speed, float dwell,
                    const std::vector<float>& pauses = {}) const;
    // Feet here are inside a hiding zone, where no one sees the player.
    bool InHidingZone(const Vec3& feet) const;
    // A neighbour stands within `distance` on the same floor, seen or not.
    bool Near(const Vec3& feet, float distance) const;
    // A neighbour is after the player right now.
    bool Hunted() const;
    // The middle of each hiding zone.
    std::vector<Vec3> HidingSpots() const;

    // Whether the line between two points is clear of what the neighbour cannot see through (the
    // player and the neighbours not counted).
    bool Clear(const Vec3& from, const Vec3& to, const GameObject* except = nullptr) const;

private:
    Engine& engine_;
    NavMesh mesh_;
    bool baked_ = false;
    std::string bakedScene_;
    double bakedAt_ = 0;
    std::optional<double> signature_;
    NavMeshInput Scenery(bool narrow = false) const;
    NavMesh narrow_;
    double narrowAt_ = -1;
    static double Signature(const NavMeshInput& input);
    bool SeenFrom(const Neighbour& n, const Vec3& eyeFeet, const Vec3& forward, bool allRound,
                  const Vec3& feet) const;
    // The neighbour's round over its floor, waypoint to waypoint: the same every lap.
    const std::vector<std::vector<Vec3>>& Round(const Neighbour& n) const;
    mutable std::vector<std::vector<Vec3>> round_;
    mutable Ref<Neighbour> roundOf_;
    mutable std::string roundScene_;
    // Who and what is in the scene, asked about many times a frame: kept until the engine's
    // index of components says a neighbour, door or hiding zone came or went.
    struct Census {
        std::vector<Ref<Neighbour>> neighbours;
        std::vector<Ref<Door>> doors;
        std::vector<Ref<InvisiblePlayer>> zones;
    };
    const Census& Counted() const;
    mutable Census census_;
    mutable int64_t censusFrame_ = -1;
    mutable uint64_t censusChanges_ = 0;
    mutable std::string censusScene_;
    mutable const void* censusTasks_ = nullptr;
    mutable Lookup<PlayerController> body_;
    mutable Lookup<CameraControl> look_;
};

struct Figures {
    double gameSeconds = 0;
    double wallSeconds = 0;
    long peakKilobytes = 0;
};

// The game and wall time since it was made, and the run's peak memory so far.
struct Clocks {
    explicit Clocks(Engine& e);
    Figures Now() const;
    Engine& engine;
    double gameStart;
    std::chrono::steady_clock::time_point wallStart;
};

// "12.3 s of game time; wall 0.41 s (30x real time); peak resident memory 80.1 MB".
std::string Report(const Figures& f);
// A point and a number as the bots' reports write them.
std::string V(const Vec3& p);
std::string Fixed(double v, int digits);

// The player's hands: one frame at a time, keys held, the mouse moved, the screen tapped.
class Hands {
public:
    explicit Hands(ScenarioRun& run) : run_(run) {}

    Engine& engine() { return run_.engine; }
    void Frame();
    void Hold(KeyCode key, bool down);
    void LetGo();
    // Turns the view towards a flat direction by at most a flick per frame; the yaw left over.
    float SteerTowards(const Vec3& point);
    bool TurnTo(const Vec3& point, std::string& error);
    bool Tap(GameObject* onScreen, std::string& error);
    void Press(KeyCode key);
    // Holds a finger on the HUD's button for `seconds`, then lifts it.
    bool HoldButton(GameObject* onScreen, double seconds, std::string& error);
    void Wait(double seconds);

private:
    ScenarioRun& run_;
    Lookup<CameraControl> look_;
    std::vector<KeyCode> held_;
};

// Plays `name` ("story", "careless", "levels"); false with the reason when the bot could not.
// With `trace`, a line a second of where it is and what the neighbours do.
bool Play(ScenarioRun& run, const std::string& name, bool trace, std::string& error);

// The levels bot (BotLevels.cpp): from the menu's level grid it clears the first level, then
// plays on with the result popup's next button until it has cleared a time-trial level after
// it, and checks what the store recorded. It starts from the menu, not the play scene (or from
// the start popup of a level a scenario has already chosen).
bool Levels(ScenarioRun& run, bool trace, std::string& error);

}  // namespace bot
}  // namespace sh
