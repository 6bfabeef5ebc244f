// The commands that let time pass: scaled, real and frame waits, waiting for a condition,
// and the random seed and the mark that later checks count from.
#include "main/CommandLine.h"
#include "main/Game.h"
#include "main/scenario/ScenarioCommands.h"
#include "main/scenario/ScenarioHost.h"
#include "platform/core/Numbers.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

namespace sh::scenario {

namespace {

using WallClock = std::chrono::steady_clock;

// A wait is held to the bound --seconds has, in time and in the frames it takes, so a slip of
// the exponent ends the run with its line named instead of playing for ever.
bool WithinBound(const ScenarioRun& run, double s, const std::string& text, std::string& error) {
    const double frameTime = run.game.options().frameTime;
    if (s <= kMaxSeconds && s / frameTime <= double(kMaxFrames)) return true;
    error = "expected seconds from 0 to " +
            FixedText(std::min(kMaxSeconds, kMaxFrames * frameTime)) + ", got '" + text + "'";
    return false;
}

bool Seconds(const ScenarioRun& run, const ScenarioArgs& a, double& s, std::string& error) {
    if (!ParseNumber(a[0], s) || s < 0) {
        error = "expected seconds, got '" + a[0] + "'";
        return false;
    }
    return WithinBound(run, s, a[0], error);
}

// Keeps frames from running ahead of the wall clock: the host's own threads answer in real
// time, and a run that raced through its frames would pass them by.
class Pacer {
public:
    explicit Pacer(double frameTime) : frameTime_(frameTime) {}
    double WallSeconds() const {
        return std::chrono::duration<double>(WallClock::now() - start_).count();
    }
    void AfterFrame() {
        ++frames_;
        const auto due = start_ + std::chrono::duration_cast<WallClock::duration>(
                                      std::chrono::duration<double>(frames_ * frameTime_));
        if (due > WallClock::now()) std::this_thread::sleep_until(due);
    }

private:
    WallClock::time_point start_ = WallClock::now();
    double frameTime_;
    int64_t frames_ = 0;
};

// A last word such as "5s" or "0.5s".
bool IsTimeout(const std::string& w) {
    double s;
    return w.size() > 1 && w.back() == 's' && ParseNumber(w.substr(0, w.size() - 1), s) && s >= 0;
}

}  // namespace

bool Wait(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    double s;
    if (!Seconds(run, a, s, error)) return false;
    Engine& e = run.engine;
    const double target = e.clock().time + s - 1e-9;
    const double realLimit = e.clock().unscaledTime + s * 100 + 60;
    while (e.clock().time < target && !e.quitRequested()) {
        if (e.clock().unscaledTime > realLimit) {
            error =
                "scaled time does not advance (time scale " + FixedText(e.clock().timeScale) + ")";
            return false;
        }
        e.Frame();
    }
    return true;
}

bool WaitReal(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    double s;
    if (!Seconds(run, a, s, error)) return false;
    Engine& e = run.engine;
    // A slow machine (the sanitizers) may fall behind the wall clock; the run then goes on
    // until the game too has seen S seconds, so a delay the game counts itself still ends.
    const double unscaledEnd = e.clock().unscaledTime + s - 1e-9;
    Pacer pacer(run.game.options().frameTime);
    while (!e.quitRequested() &&
           (pacer.WallSeconds() < s || e.clock().unscaledTime < unscaledEnd)) {
        e.Frame();
        pacer.AfterFrame();
    }
    return true;
}

bool WaitFrames(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    int32_t n;
    if (!ParseCount(a[0], n) || n < 0 || n > kMaxFrames) {
        error = "expected a frame count from 0 to " + std::to_string(kMaxFrames) + ", got '" +
                a[0] + "'";
        return false;
    }
    run.engine.RunFrames(n);
    return true;
}

bool WaitUntil(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    double timeout = 10;
    if (auto t = a.TakeLastIf(IsTimeout)) {
        ParseNumber(t->substr(0, t->size() - 1), timeout);
        if (!WithinBound(run, timeout, *t, error)) return false;
    }
    Engine& e = run.engine;
    const double start = e.clock().unscaledTime;
    Pacer pacer(run.game.options().frameTime);
    const ScenarioExpectation* form = nullptr;
    while (true) {
        std::string message;
        const Check c = CheckCondition(run, a, message, &form);
        if (c == Check::Met) return true;
        if (c == Check::Bad) {
            error = message;
            return false;
        }
        const bool outside = form && form->outside;
        if (e.clock().unscaledTime - start >= timeout &&
            (!outside || pacer.WallSeconds() >= timeout)) {
            error = "waited " + FixedText(timeout) + " s for '" + a.Rest(0) + "': " + message;
            return false;
        }
        if (e.quitRequested()) {
            error = "the game quit while waiting for '" + a.Rest(0) + "'";
            return false;
        }
        e.Frame();
        if (outside) pacer.AfterFrame();
    }
}

bool Seed(ScenarioRun& run, ScenarioArgs& a, std::string& error) {
    uint64_t seed = 0;
    const std::string& w = a[0];
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), seed);
    if (ec != std::errc() || p != w.data() + w.size()) {
        error = "expected a seed (a whole number from 0), got '" + w + "'";
        return false;
    }
    run.engine.random().Seed(seed);
    return true;
}

bool Mark(ScenarioRun& run, ScenarioArgs&, std::string&) {
    run.mark.logLine = run.engine.logger().Captured().size();
    run.mark.hostCall = run.host ? run.host->calls().size() : 0;
    run.mark.hostMessage = run.host ? run.host->messages().size() : 0;
    return true;
}

}  // namespace sh::scenario
