// The engine's clocks: one global time scale; scaled and real frame deltas and time since start.
#pragma once

#include <cstdint>

namespace sh {

class Engine;

struct Clock {
    float timeScale = 1.f;
    double time = 0;          // scaled seconds since start, sampled once per frame
    double unscaledTime = 0;  // real seconds since start (the headless runner's fixed frames)
    double deltaTime = 0;     // scaled seconds of this frame
    double unscaledDeltaTime = 0;
    double fixedTime = 0;  // scaled time of the physics steps taken so far
    float fixedDeltaTime = 0.02f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

// The game's view of an engine's clock (a component passes its own, `engine()`).
struct Time {
    static float timeScale(const Engine& engine);
    static void SetTimeScale(Engine& engine, float scale);
    // Inside a physics step this is the step length, as the kit and the chest bar expect.
    static float deltaTime(const Engine& engine);
    static float unscaledDeltaTime(const Engine& engine);
    static float fixedDeltaTime(const Engine& engine);
    static double time(const Engine& engine);
    static double realtimeSinceStartup(const Engine& engine);
    static int64_t frameCount(const Engine& engine);
};

}  // namespace sh
