/*
 * Checks when delayed calls, routines and fixed steps run, and what stops them. The engine is
 * advanced by frames or by a span of time, and the tests then read the log, the pending counts or
 * the clock. Recorder stamps its entries with scaled and real time, which lets one run compare
 * both clocks. Work is tied to its component, so several tests hide or destroy the owner midway
 * and look for leftovers.
 */
#include "TestComponents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sh::test {
namespace {

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.logger().SetEcho(false);
        Recorder::log = &log;
        rec = engine.CreateObject("R")->AddComponent<Recorder>();
        engine.Frame();  // started
        log.clear();
    }
    // The static pointer refers to this fixture's log, which is destroyed before the engine
    // because it is declared after it. Without the reset, a component noting its OnDestroy during
    // engine teardown would write to a dead vector.
    void TearDown() override { Recorder::log = nullptr; }
    // Real seconds since the test started at which `what` was logged, or -1.
    double FiredAt(const std::string& prefix) const {
        for (auto& l : log) {
            if (l.rfind("R:" + prefix, 0) != 0) continue;
            const auto slash = l.find('/');
            return std::stod(l.substr(slash + 1)) - startReal;
        }
        return -1;
    }

    Engine engine;
    EventLog log;
    Recorder* rec = nullptr;
    double startReal = 0;
};

struct ScaleCase {
    float scale;
    double scaledFiresAfterReal;  // -1: never within the run
};

TEST_F(TimingTest, DelayedCallsAndRoutinesFollowTheirClock) {
    // One scaled second lasts 1 / scale real seconds: 2.0 at scale 0.5 and 0.5 at scale 2. At
    // scale 0 scaled time stands still, so neither the delayed call nor the scaled wait may fire.
    // The 3-second run covers the slowest case.
    const ScaleCase cases[] = {{0.f, -1}, {0.5f, 2.0}, {1.f, 1.0}, {2.f, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE("time scale " + std::to_string(c.scale));
        log.clear();
        Time::SetTimeScale(engine, c.scale);
        startReal = engine.clock().unscaledTime;
        rec->Invoke("Ping", 1.0f);
        rec->StartCoroutine(rec->WaitScaled());
        rec->StartCoroutine(rec->WaitReal());
        engine.RunFor(3.0);
        const double frame = engine.config().frameTime;
        for (const char* what : {"Ping@", "scaled@"}) {
            const double at = FiredAt(what);
            if (c.scaledFiresAfterReal < 0) {
                EXPECT_EQ(at, -1) << what;
            } else {
                // Due work runs inside a frame, so it may come up to one frame late but not early;
                // 1e-6 absorbs rounding.
                EXPECT_GE(at, c.scaledFiresAfterReal - 1e-6) << what;
                EXPECT_LE(at, c.scaledFiresAfterReal + frame + 1e-6) << what;
            }
        }
        // Real waits run on whatever the time scale, paused included.
        const double real = FiredAt("real@");
        EXPECT_GE(real, 1.0 - 1e-6);
        EXPECT_LE(real, 1.0 + frame + 1e-6);
        Time::SetTimeScale(engine, 1);
        engine.RunFor(3.0);  // drain what the paused case left pending
        engine.CancelInvoke(*rec);
        engine.StopRoutinesOf(*rec);
    }
}

TEST(PhysicsSteps, FixedStepsFollowScaledTimeWhateverTheFrameTime) {
    struct Case {
        double frameTime;
        float scale;
        int stepsPerSecond;  // of real time
    };
    const Case cases[] = {
        {1.0 / 30, 1.f, 50},  {1.0 / 60, 1.f, 50}, {1.0 / 144, 1.f, 50}, {1.0 / 60, 0.5f, 25},
        {1.0 / 60, 2.f, 100}, {1.0 / 60, 0.f, 0},  {1.0 / 30, 0.f, 0},   {0.1, 1.f, 40},
    };
    // A new engine per case starts fixedTime at zero, so dividing it by the 0.02 s step gives the
    // number of steps taken. At scale 0.5 that is 25 a second, or 50 over the 2-second run; at 0.1
    // s frames it is 10 frames times 4 steps, 40 a second.
    for (const auto& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frameTime) + " scale " + std::to_string(c.scale));
        EngineConfig config;
        config.frameTime = c.frameTime;
        Engine engine(config);
        engine.logger().SetEcho(false);
        Time::SetTimeScale(engine, c.scale);
        engine.RunFor(2.0);
        const int steps = int(std::lround(engine.clock().fixedTime / 0.02));
        // A 0.1 s frame would need five steps; at most four are taken and the backlog dropped.
        EXPECT_NEAR(steps, 2 * c.stepsPerSecond, 1);
    }
}

TEST_F(TimingTest, DelayedCallStillRunsWhenHiddenButDiesWithItsComponent) {
    rec->Invoke("Ping", 0.5f);
    rec->gameObject()->SetActive(false);
    engine.RunFor(1.0);
    ASSERT_EQ(log.size(), 2u);  // OnDisable, then the call
    EXPECT_EQ(log[1].rfind("R:Ping@", 0), 0u);

    log.clear();
    rec->gameObject()->SetActive(true);
    rec->Invoke("Ping", 0.5f);
    // Destroys just the component, with its call still pending; the object stays, and the call
    // must be dropped with its owner.
    engine.Destroy(rec);
    engine.RunFor(1.0);
    for (auto& l : log) EXPECT_EQ(l.find("Ping"), std::string::npos) << l;
}

TEST_F(TimingTest, UnknownDelayedCallIsReportedAtTheCall) {
    engine.logger().StartCapture();
    EXPECT_FALSE(rec->Invoke("NoSuchMethod", 1));
    EXPECT_EQ(engine.PendingInvokeCount(), 0u);
    bool reported = false;
    for (auto& l : engine.logger().CapturedTexts(true))
        reported |= l.find("'NoSuchMethod'") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(TimingTest, WorkAddedDuringThePassWaitsForTheNextPass) {
    // PingAgain schedules Ping with no delay from inside the delayed-call pass.
    rec->Invoke("PingAgain", 0);
    // Runs PingAgain alone. The Ping it schedules is already due, yet must wait for the second
    // frame; running it at once would let a call that reschedules itself keep the pass going
    // forever.
    engine.Frame();
    ASSERT_EQ(log.size(), 1u);
    engine.Frame();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("R:Ping@", 0), 0u);
}

TEST_F(TimingTest, RoutineStartingARoutineWaitsForIt) {
    rec->StartCoroutine(rec->Outer());
    // Both entries are there before a frame has run, because starting a routine runs it up to its
    // first wait. Inner then waits two frames, and Outer may end only after it.
    EXPECT_EQ(log, (EventLog{"R:outer begins", "R:inner begins"}));
    engine.RunFrames(4);
    EXPECT_EQ(log, (EventLog{"R:outer begins", "R:inner begins", "R:inner ends", "R:outer ends"}));
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(TimingTest, NextFrameResumesOncePerFrame) {
    struct StartCase {
        const char* name;
        void (*start)(Recorder&);
    };
    const StartCase cases[] = {
        {"started between frames", [](Recorder& r) { r.StartCoroutine("Frames"); }},
        {"started from an Update",
         [](Recorder& r) {
             auto* s = r.gameObject()->AddComponent<Scripted>();
             s->onUpdate = [](Scripted& self) {
                 self.GetComponent<Recorder>()->StartCoroutine("Frames");
                 // Clears the hook so that later updates do not start Frames again, which would
                 // add entries beyond the expected three.
                 self.onUpdate = nullptr;
             };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.start(*rec);
        engine.RunFrames(5);
        ASSERT_EQ(log.size(), 3u);
        // The number follows the last space in the entry. Consecutive numbers show that the
        // routine neither skipped a frame nor resumed twice in one.
        const int first = std::stoi(log[0].substr(log[0].rfind(' ')));
        EXPECT_EQ(log[1], "R:frame " + std::to_string(first + 1));
        EXPECT_EQ(log[2], "R:frame " + std::to_string(first + 2));
    }
}

TEST_F(TimingTest, DelayedCallsScheduledDuringThePassCanBeSeenAndCancelled) {
    struct PassCase {
        const char* name;
        void (*second)(Scripted&, bool& seen);
        int expectedRuns;
    };
    // First schedules Target during the pass; Second, later in the same pass, looks at it.
    const PassCase cases[] = {
        {"left alone", [](Scripted& s, bool& seen) { seen = s.IsInvoking("Target"); }, 1},
        {"cancelled by name",
         [](Scripted& s, bool& seen) {
             seen = s.IsInvoking("Target");
             s.CancelInvoke("Target");
         },
         0},
        {"cancelled with everything",
         [](Scripted& s, bool& seen) {
             seen = s.IsInvoking("Target");
             s.CancelInvoke();
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = engine.CreateObject("S")->AddComponent<Scripted>();
        bool seen = false;
        s->onFirst = [](Scripted& self) { self.Invoke("Target", 0); };
        // Captures c and seen by reference, so the component must be gone before this round ends;
        // the Destroy and Frame at the bottom see to that.
        s->onSecond = [&](Scripted& self) { c.second(self, seen); };
        // Second is due a hair after the next frame's time, inside the clock's tolerance, so
        // it runs in the same pass as First but after the work First schedules for "now".
        s->Invoke("First", 0);
        s->Invoke("Second", float(engine.config().frameTime) + 5e-6f);
        engine.RunFrames(3);
        EXPECT_TRUE(seen) << "a call scheduled during the pass is pending";
        EXPECT_EQ(s->targetRuns, c.expectedRuns);
        EXPECT_EQ(engine.PendingInvokeCount(), 0u);
        engine.Destroy(s->gameObject());
        engine.Frame();
    }
}

TEST_F(TimingTest, RoutineStartedByNameCanBeStopped) {
    const RoutineHandle h = rec->StartCoroutine("WaitScaled");
    ASSERT_TRUE(h);
    EXPECT_EQ(engine.RoutineCount(), 1u);
    // Stopped before its one-second wait is over. The run then goes 0.5 s past the due time, so a
    // routine that was still alive would have logged.
    rec->StopCoroutine(h);
    engine.RunFor(1.5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

struct StopCase {
    const char* name;
    void (*stop)(Engine&, Sleeper&);
};

TEST_F(TimingTest, StoppedRoutinesAreNeverResumedAndTheirFramesAreFreed) {
    const StopCase cases[] = {
        {"object hidden", [](Engine&, Sleeper& s) { s.gameObject()->SetActive(false); }},
        {"parent hidden",
         [](Engine&, Sleeper& s) { s.transform()->parent()->gameObject()->SetActive(false); }},
        {"component destroyed", [](Engine& e, Sleeper& s) { e.Destroy(&s); }},
        {"object destroyed", [](Engine& e, Sleeper& s) { e.Destroy(s.gameObject()); }},
        {"scene unloaded", [](Engine& e, Sleeper&) { e.DestroySceneObjects(); }},
        {"stopped by the component", [](Engine&, Sleeper& s) { s.StopAllCoroutines(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = engine.CreateObject("P");
        auto* s = engine.CreateObject("S", parent->transform())->AddComponent<Sleeper>();
        bool destroyed = false;
        // Set before the routine starts, since Sleep copies the pointer into its witness when its
        // body begins.
        s->frameDestroyed = &destroyed;
        s->StartCoroutine(s->Sleep());
        // Stops halfway through the one-second wait, so the routine is suspended when its owner is
        // hidden, destroyed or told to stop.
        engine.RunFor(0.5);
        // Some cases destroy the component, so s may dangle after the stop; the Ref tells whether
        // there is still something to show again.
        Ref<Sleeper> weak = s;
        c.stop(engine, *s);
        engine.Frame();
        EXPECT_TRUE(destroyed);
        engine.RunFor(1.0);
        if (weak) {
            EXPECT_FALSE(weak->resumed);
            // Both are shown because either may have been hidden, and the object is active only if
            // its parent is.
            weak->gameObject()->SetActive(true);
            parent->SetActive(true);
            engine.RunFor(1.5);
            EXPECT_FALSE(weak->resumed)
                << "showing the object again must not resume the old routine";
        }
        // Also removes the fixture's own object R, so rec is cleared with it rather than left
        // dangling.
        engine.DestroySceneObjects();
        rec = nullptr;
    }
}

TEST_F(TimingTest, RoutineOnAnInactiveObjectIsRefused) {
    engine.logger().StartCapture();
    auto* s = engine.CreateObject("S")->AddComponent<Sleeper>();
    s->gameObject()->SetActive(false);
    // Sleep() creates the routine, but an inactive owner gets an empty handle back and nothing is
    // left registered. The report names the component by object and registered type.
    EXPECT_FALSE(s->StartCoroutine(s->Sleep()));
    EXPECT_EQ(engine.RoutineCount(), 0u);
    bool reported = false;
    for (auto& l : engine.logger().CapturedTexts(true))
        reported |= l.find("S:TestSleeper is inactive") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace sh::test
