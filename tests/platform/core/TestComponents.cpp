/*
 * Registers the test components under the names that scene files and calls by name use, and
 * defines the bodies that leave traces of when they ran. Recorder's routines write to the shared
 * log, while Sleeper reports through flags.
 */
#include "TestComponents.h"

#include <cstdio>
#include <stdexcept>

namespace sh::test {

EventLog* Recorder::log = nullptr;

SH_REFLECT(Recorder, "TestRecorder") {
    r.Field("count", &Recorder::count);
    r.Field("target", &Recorder::target);
    r.Field("peer", &Recorder::peer);
    r.Field("label", &Recorder::label);
    r.Field("onPing", &Recorder::onPing);
    r.Method("Ping", &Recorder::Ping);
    r.Method("PingAgain", &Recorder::PingAgain);
    r.Method("Say", &Recorder::Say);
    r.Method("Count", &Recorder::Count);
    r.Method("WaitScaled", &Recorder::WaitScaled);
    r.Method("WaitReal", &Recorder::WaitReal);
    r.Method("Outer", &Recorder::Outer);
    r.Method("Frames", &Recorder::Frames);
}

SH_REFLECT(Sleeper, "TestSleeper") {}

SH_REFLECT(Scripted, "TestScripted") {
    r.Method("First", &Scripted::First);
    r.Method("Second", &Scripted::Second);
    r.Method("Target", &Scripted::Target);
}

SH_REFLECT(Finder, "TestFinder") {
    r.Field("lookFor", &Finder::lookFor);
}

// Counts the update before throwing, so a failed one still shows in updates. Note reads the
// object's name after Destroy, so the object must outlive that call.
void Recorder::Update() {
    ++updates;
    if (throwInUpdate) throw std::runtime_error("boom");
    if (destroySelfInUpdate) {
        engine().Destroy(gameObject());
        Note("destroying");
    }
}

std::string Recorder::Stamp() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f/%.2f", Time::time(engine()),
                  Time::realtimeSinceStartup(engine()));
    return buf;
}

Routine Recorder::WaitScaled() {
    co_await WaitForSeconds(1.0);
    Note("scaled@" + Stamp());
}

Routine Recorder::WaitReal() {
    co_await WaitForSecondsRealtime(1.0);
    Note("real@" + Stamp());
}

// Inner runs up to its first wait inside StartCoroutine, so its first note precedes the Wait here.
Routine Recorder::Outer() {
    Note("outer begins");
    RoutineHandle inner = StartCoroutine(Inner());
    co_await Wait(inner);
    Note("outer ends");
}

Routine Recorder::Inner() {
    Note("inner begins");
    co_await NextFrame();
    co_await NextFrame();
    Note("inner ends");
}

Routine Recorder::Frames() {
    for (int i = 0; i < 3; ++i) {
        Note("frame " + std::to_string(Time::frameCount(engine())));
        co_await NextFrame();
    }
}

// The witness lives in the coroutine frame and fires on normal completion too; resumed tells the
// two endings apart. frameDestroyed must be set before the body runs.
Routine Sleeper::Sleep() {
    FrameWitness witness{frameDestroyed};
    co_await WaitForSeconds(1.0);
    resumed = true;
}

}  // namespace sh::test
