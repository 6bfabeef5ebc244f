// The engine's clocks: one global time scale; scaled and real frame deltas and time since start.
#pragma once

#include <cstdint>

namespace sh {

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

// The game's view of the current engine's clock.
struct Time {
    static float timeScale();
    static void SetTimeScale(float scale);
    // Inside a physics step this is the step length, as the kit and the chest bar expect.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static double time();
    static double realtimeSinceStartup();
    static int64_t frameCount();
};

}  // namespace sh
