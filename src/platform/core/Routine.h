// Routines: C++20 coroutines owned by a component. A routine waits scaled seconds, real
// seconds, one frame, an asynchronous operation or another routine. Write them as member
// functions returning Routine, never as capturing lambdas and never with reference parameters:
// the frame outlives the caller's stack.
#pragma once

#include <exception>
#include <memory>

// libc++ before 14 (the web build's) has its coroutine support only under std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace sh::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace sh::coro
#else
#include <experimental/coroutine>
namespace sh::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace sh::coro
#endif

namespace sh {

class AsyncOperation;

enum class WaitKind { None, ScaledSeconds, RealSeconds, NextFrame, Operation, Routine };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    std::shared_ptr<AsyncOperation> operation;
    uint64_t routineId = 0;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // The scheduler takes the frame over.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// Identifies a started routine; awaiting it waits until that routine has ended.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace detail {
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = request; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// co_await WaitForSeconds(0.2f): scaled time, held while the time scale is 0.
inline detail::WaitAwaiter WaitForSeconds(double s) {
    return {WaitRequest{WaitKind::ScaledSeconds, s, nullptr, 0}};
}
// co_await WaitForSecondsRealtime(2): real time, runs on while the game is paused.
inline detail::WaitAwaiter WaitForSecondsRealtime(double s) {
    return {WaitRequest{WaitKind::RealSeconds, s, nullptr, 0}};
}
// co_await NextFrame(): resumes at the next frame's routine pass.
inline detail::WaitAwaiter NextFrame() {
    return {WaitRequest{WaitKind::NextFrame, 0, nullptr, 0}};
}
// co_await Wait(op): resumes once the operation is done.
inline detail::WaitAwaiter Wait(std::shared_ptr<AsyncOperation> op) {
    return {WaitRequest{WaitKind::Operation, 0, std::move(op), 0}};
}
inline detail::WaitAwaiter Wait(RoutineHandle r) {
    return {WaitRequest{WaitKind::Routine, 0, nullptr, r.id}};
}

}  // namespace sh
