/*
 * Runs delayed method calls and coroutine routines for components, timed by the engine's clock.
 * Delayed calls sit in a heap ordered by due time and sequence number until InvokePass pops the
 * due ones and calls them through the target's handle. Routines run at once up to their first
 * wait, then RoutinePass asks RoutineReady about each suspended one and resumes it. Either kind of
 * work may schedule or stop more while a pass runs, so sequence numbers keep new work out of the
 * current pass, and dead routine entries are erased only once it ends.
 */
#include "platform/core/Scheduler.h"

#include "platform/core/AsyncOperation.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"

#include <algorithm>

namespace sh {

namespace {
bool HeapLess(const auto& a, const auto& b) {
    // std heaps are max-heaps; invert for the earliest due first, then the earliest scheduled.
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
}
}  // namespace

Scheduler::~Scheduler() {
    DropRoutines();
}

void Scheduler::DropRoutines() {
    // A finished or stopped routine has had its frame destroyed and the handle nulled, so the
    // check prevents a second destroy.
    for (auto& r : routines_)
        if (r->frame) r->frame.destroy();
    routines_.clear();
}

// ---- delayed calls ------------------------------------------------------------------------

bool Scheduler::Invoke(Component& target, std::string_view method, float seconds) {
    const MethodInfo* m = target.Type().FindMethod(method, ArgKind::None);
    if (!m) {
        log::EngineError("Invoke: '" + std::string(method) +
                         "' is not a registered method without argument of " + target.Type().name +
                         " (" + target.Path() + ")");
        return false;
    }
    // A negative delay counts as zero, and even then the call waits for a pass. At time 10, a
    // delay of 0.5 gives due 10.5. The target is kept as a handle because the component may be
    // gone by then.
    invokes_.push_back(PendingInvoke{engine_.clock().time + std::max(0.f, seconds), invokeSeq_++,
                                     target.GetHandle(), m});
    std::push_heap(invokes_.begin(), invokes_.end(), HeapLess<PendingInvoke, PendingInvoke>);
    return true;
}

void Scheduler::CancelInvoke(const Component& target, std::string_view method) {
    const Handle h = target.GetHandle();
    auto matches = [&](const PendingInvoke& p) {
        return p.target == h && (method.empty() || p.method->name == method);
    };
    // The held calls go first, since the early return below is taken when the heap has no match.
    std::erase_if(invokesHeld_, matches);
    auto gone = std::remove_if(invokes_.begin(), invokes_.end(), matches);
    if (gone == invokes_.end()) return;
    invokes_.erase(gone, invokes_.end());
    // Erasing from the middle breaks the heap order that push_heap and pop_heap rely on, so it is
    // rebuilt.
    std::make_heap(invokes_.begin(), invokes_.end(), HeapLess<PendingInvoke, PendingInvoke>);
}

// A call is popped before it runs, so a method asking about itself sees only its further pending
// calls.
bool Scheduler::IsInvoking(const Component& target, std::string_view method) const {
    const Handle h = target.GetHandle();
    auto matches = [&](const PendingInvoke& p) {
        return p.target == h && (method.empty() || p.method->name == method);
    };
    return std::any_of(invokes_.begin(), invokes_.end(), matches) ||
           std::any_of(invokesHeld_.begin(), invokesHeld_.end(), matches);
}

void Scheduler::InvokePass() {
    // If this reads 7, calls numbered 0 to 6 may run and one scheduled during the pass gets 7 or
    // more and is held. Otherwise a method that reinvokes itself with no delay would keep this
    // loop going forever, as the clock stands still here.
    const uint64_t passSeq = invokeSeq_;
    // Work scheduled during this pass is held aside until it ends, still visible to
    // IsInvoking and CancelInvoke from the calls that run meanwhile.
    invokesHeld_.clear();
    while (!invokes_.empty() && invokes_.front().due <= engine_.clock().time + kTimeEpsilon) {
        std::pop_heap(invokes_.begin(), invokes_.end(), HeapLess<PendingInvoke, PendingInvoke>);
        // Copied out and removed before the call, because the method may push to or erase from the
        // same vector.
        PendingInvoke p = invokes_.back();
        invokes_.pop_back();
        if (p.seq >= passSeq) {
            invokesHeld_.push_back(p);
            continue;
        }
        // Runs even when the object was hidden meanwhile; dropped once the component is gone.
        if (Component* c = ResolveAs<Component>(p.target)) CallMethod(*c, *p.method, MethodArg{});
    }
    // Held calls return with their original due time and sequence number, so their order among
    // equals is kept.
    for (auto& p : invokesHeld_) {
        invokes_.push_back(p);
        std::push_heap(invokes_.begin(), invokes_.end(), HeapLess<PendingInvoke, PendingInvoke>);
    }
    invokesHeld_.clear();
}

// ---- routines -----------------------------------------------------------------------------

RoutineHandle Scheduler::StartRoutine(Component& owner, Routine routine) {
    // From here the scheduler owns the frame: each path must destroy it or store it in an entry.
    Routine::Handle frame = routine.Release();
    if (!frame) return {};
    if (!owner.gameObject() || !owner.gameObject()->activeInHierarchy()) {
        log::EngineError("routine not started: the object of " + owner.Path() + " is inactive");
        frame.destroy();
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->frame = frame;
    entry->owner = owner.GetHandle();
    // The entry lives on the heap, so this reference survives the vector growing when the routine
    // starts others.
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    // Copied now because a routine that ends before its first wait is dead already, and the
    // collection below may free its entry.
    const uint64_t id = e.id;
    Resume(e);  // runs at once up to its first wait
    if (!routinePassActive_) CollectRoutineGarbage();
    return RoutineHandle{id};
}

void Scheduler::Resume(RoutineEntry& e) {
    // While this is set, a stop only marks the entry dead; destroying a frame that is executing
    // would be undefined behaviour.
    e.running = true;
    e.frame.promise().wait = WaitRequest{};
    e.frame.resume();
    e.running = false;
    auto& promise = e.frame.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            engine_.ReportException(ResolveAs<Component>(e.owner), "routine", ex.what());
        } catch (...) {
            engine_.ReportException(ResolveAs<Component>(e.owner), "routine", "unknown exception");
        }
        e.dead = true;
    }
    // Three endings meet here: the routine returned, threw, or was stopped while running.
    if (e.dead || e.frame.done()) {
        e.frame.destroy();
        e.frame = {};
        e.dead = true;
        return;
    }
    e.wait = promise.wait;
    // The fresh number marks the routine as suspended after any pass now under way.
    e.suspendSeq = ++suspendSeq_;
    // Deadlines are fixed at the moment of suspension: a scaled wait of 2 seconds begun at time 3
    // ends at 5. The kinds left to the default are checked from the wait itself.
    switch (e.wait.kind) {
        case WaitKind::ScaledSeconds:
            e.until = engine_.clock().time + e.wait.seconds;
            break;
        case WaitKind::RealSeconds:
            e.until = engine_.clock().unscaledTime + e.wait.seconds;
            break;
        case WaitKind::NextFrame:
            // Suspended before this frame's routine pass (from an Update, say), it still waits
            // for the next frame.
            e.frameReady = engine_.clock().frameCount + 1;
            break;
        default:
            break;
    }
}

bool Scheduler::RoutineReady(const RoutineEntry& e) const {
    switch (e.wait.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::NextFrame:
            return engine_.clock().frameCount >= e.frameReady;
        case WaitKind::ScaledSeconds:
            return engine_.clock().time + kTimeEpsilon >= e.until;
        case WaitKind::RealSeconds:
            return engine_.clock().unscaledTime + kTimeEpsilon >= e.until;
        case WaitKind::Operation:
            return !e.wait.operation || e.wait.operation->isDone();
        case WaitKind::Routine:
            // An id that is dead or no longer listed counts as finished, so waiting on an ended
            // routine does not block.
            for (auto& r : routines_)
                if (r->id == e.wait.routineId && !r->dead) return false;
            return true;
    }
    return true;
}

void Scheduler::RoutinePass() {
    routinePassActive_ = true;
    const uint64_t passSeq = suspendSeq_;
    // Indexed, because a resumed routine can start others and reallocate the vector. Those are
    // reached by this loop too, but their suspend number is above passSeq, so they are skipped.
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.dead || e.suspendSeq > passSeq) continue;
        // Only the owner's existence is checked here; its active state matters just when the
        // routine starts.
        if (!ResolveAs<Component>(e.owner)) {
            e.frame.destroy();
            e.frame = {};
            e.dead = true;
            continue;
        }
        if (RoutineReady(e)) Resume(e);
    }
    routinePassActive_ = false;
    CollectRoutineGarbage();
}

void Scheduler::CollectRoutineGarbage() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::unique_ptr<RoutineEntry>& e) {
                                       // A running entry stays, since Resume still holds a
                                       // reference to it and destroys its frame afterwards.
                                       return e->dead && !e->running;
                                   }),
                    routines_.end());
}

void Scheduler::StopRoutine(RoutineHandle handle) {
    for (auto& e : routines_) {
        if (e->id != handle.id || e->dead) continue;
        e->dead = true;
        // A routine that stops itself ends at its next wait; its frame is never resumed again.
        if (!e->running) {
            e->frame.destroy();
            e->frame = {};
        }
    }
    if (!routinePassActive_) CollectRoutineGarbage();
}

void Scheduler::StopRoutinesOf(const Component& owner) {
    const Handle h = owner.GetHandle();
    bool any = false;
    for (auto& e : routines_) {
        if (e->owner != h || e->dead) continue;
        any = true;
        e->dead = true;
        if (!e->running) {
            e->frame.destroy();
            e->frame = {};
        }
    }
    if (any && !routinePassActive_) CollectRoutineGarbage();
}

size_t Scheduler::RoutineCount() const {
    // Dead entries can linger until a pass ends, so the vector's size would count too many.
    return size_t(
        std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->dead; }));
}

}  // namespace sh
