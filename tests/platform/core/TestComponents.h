// Small components that record what the engine did to them.
#pragma once

#include "platform/core/Core.h"

#include <functional>
#include <string>
#include <vector>

namespace sh::test {

using EventLog = std::vector<std::string>;

class Recorder : public Component {
    SH_COMPONENT(Recorder, Component)

    static EventLog* log;
    int32_t count = 0;
    Ref<GameObject> target;
    Ref<Recorder> peer;
    std::string label;
    Event onPing;
    bool throwInUpdate = false;
    bool destroySelfInUpdate = false;
    int updates = 0;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override;
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Ping() { Note("Ping@" + Stamp()); }
    void PingAgain() {
        Note("PingAgain@" + Stamp());
        Invoke("Ping", 0);
    }
    void Say(std::string text) { Note("Say:" + text); }
    void Count(int n) { count += n; }
    Routine WaitScaled();
    Routine WaitReal();
    Routine Outer();
    Routine Inner();
    Routine Frames();

    std::string Stamp() const;
    void Note(const std::string& what) const {
        if (log) log->push_back(name() + ":" + what);
    }
};

// Sets a flag when its frame is destroyed, to prove a stopped routine's frame is freed.
struct FrameWitness {
    bool* destroyed;
    ~FrameWitness() {
        if (destroyed) *destroyed = true;
    }
};

class Sleeper : public Component {
    SH_COMPONENT(Sleeper, Component)
    bool* frameDestroyed = nullptr;
    bool resumed = false;
    Routine Sleep();
};

// Runs the hooks a case gives it, from Update or from delayed calls by name.
class Scripted : public Component {
    SH_COMPONENT(Scripted, Component)
    std::function<void(Scripted&)> onUpdate, onFirst, onSecond;
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void First() {
        if (onFirst) onFirst(*this);
    }
    void Second() {
        if (onSecond) onSecond(*this);
    }
    void Target() { ++targetRuns; }
    int targetRuns = 0;
};

// Looks another scene object up from Awake, as scene scripts do for their wiring.
class Finder : public Component {
    SH_COMPONENT(Finder, Component)
    std::string lookFor;
    bool found = false;
    void Awake() override { found = engine().FindObject(lookFor) != nullptr; }
};

}  // namespace sh::test
