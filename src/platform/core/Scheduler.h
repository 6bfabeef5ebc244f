// Delayed calls and routines: the work components hand the engine to run later, kept in the
// order it falls due and run in the frame's pass after the late updates.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace sh {

class Component;
class Engine;
struct MethodInfo;

// Delays arrive as 32-bit floats (0.8f is a hair above 0.8); this keeps them on the frame a
// designer expects without moving any wait by a noticeable amount.
inline constexpr double kTimeEpsilon = 1e-5;

class Scheduler {
public:
    // Reads the engine's clock and reports a routine's escaping exception through the engine.
    explicit Scheduler(Engine& engine) : engine_(engine) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    bool Invoke(Component& target, std::string_view method, float seconds);
    void CancelInvoke(const Component& target, std::string_view method);
    bool IsInvoking(const Component& target, std::string_view method) const;
    size_t PendingInvokeCount() const { return invokes_.size() + invokesHeld_.size(); }
    // Runs the calls that are due; calls scheduled meanwhile wait for the next pass.
    void InvokePass();

    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Component& owner);
    size_t RoutineCount() const;
    // The id the next routine started will take.
    uint64_t nextRoutineId() const { return nextRoutineId_; }
    // Resumes the routines whose wait is over; routines suspended meanwhile wait for the next.
    void RoutinePass();
    // Drops every routine frame unrun (the engine's teardown, after every object is gone).
    void DropRoutines();

private:
    struct PendingInvoke {
        double due;
        uint64_t seq;
        Handle target;
        const MethodInfo* method;
    };
    struct RoutineEntry {
        uint64_t id;
        Routine::Handle frame;
        Handle owner;
        uint64_t suspendSeq = 0;
        WaitRequest wait;
        double until = 0;
        int64_t frameReady = 0;
        bool running = false;
        bool dead = false;
    };

    void Resume(RoutineEntry& entry);
    bool RoutineReady(const RoutineEntry& entry) const;
    void CollectRoutineGarbage();

    Engine& engine_;

    std::vector<PendingInvoke> invokes_;      // a min-heap on (due, seq)
    std::vector<PendingInvoke> invokesHeld_;  // due, but scheduled during the running pass
    uint64_t invokeSeq_ = 0;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    uint64_t nextRoutineId_ = 1;
    uint64_t suspendSeq_ = 0;
    bool routinePassActive_ = false;
};

}  // namespace sh
