// Callbacks that hold their owner weakly: a single Callback (a pending reward), a multicast
// Action (result listeners), and the UI Event that also carries bindings from scene files.
#pragma once

#include "platform/core/Reflection.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace sh {

// A callable that is skipped once its owner (if it has one) is destroyed.
class Callback {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}
    explicit Callback(std::function<void()> fn) : fn_(std::move(fn)) {}
    template <class T>
    Callback(T* owner, void (T::*method)())
        : owner_(owner->GetHandle()), owned_(true), fn_(MakeCall(owner->GetHandle(), method)) {
        std::memcpy(key_.data(), &method, std::min(sizeof(method), key_.size()));
    }
    // An owned callable that is not a member function (e.g. a lambda capturing only a Ref).
    Callback(const Object* owner, std::function<void()> fn)
        : owner_(owner->GetHandle()), owned_(true), fn_(std::move(fn)) {}

    explicit operator bool() const { return fn_ && (!owned_ || Object::Resolve(owner_)); }
    // Runs it unless its owner is gone; returns whether it ran.
    bool operator()() const;
    bool SameAs(const Callback& o) const {
        return owned_ && o.owned_ && owner_ == o.owner_ && key_ == o.key_;
    }
    Handle owner() const { return owner_; }
    bool owned() const { return owned_; }

private:
    template <class T>
    static std::function<void()> MakeCall(Handle owner, void (T::*method)()) {
        return [owner, method] {
            if (Object* o = Object::Resolve(owner)) (static_cast<T*>(o)->*method)();
        };
    }
    Handle owner_;
    bool owned_ = false;
    std::function<void()> fn_;
    std::array<char, 16> key_{};
};

// Listeners run in the order they were added; listeners whose owner died are skipped and dropped.
class Action {
public:
    void Add(Callback c) { listeners_.push_back(std::move(c)); }
    template <class T>
    void Add(T* owner, void (T::*method)()) {
        Add(Callback(owner, method));
    }
    template <class T>
    void Remove(T* owner, void (T::*method)()) {
        Remove(Callback(owner, method));
    }
    void Remove(const Callback& c);
    void RemoveOwner(Handle owner);
    void Clear() { listeners_.clear(); }
    bool empty() const;
    size_t size() const { return listeners_.size(); }
    void Invoke();

private:
    std::vector<Callback> listeners_;
};

// A binding written in a scene file: call `method` with `arg` on the `component` of `target`.
struct EventBinding {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    MethodArg arg;
};

// A UI event (a button's click): scene bindings first, then listeners added in code, in order.
class Event {
public:
    std::vector<EventBinding> bindings;

    Event() = default;
    // A copied object keeps the scene's bindings; listeners added in code belong to the original.
    Event(const Event& o) : bindings(o.bindings) {}
    Event& operator=(const Event& o) {
        bindings = o.bindings;
        listeners_.Clear();
        return *this;
    }

    void AddListener(Callback c) { listeners_.Add(std::move(c)); }
    template <class T>
    void AddListener(T* owner, void (T::*method)()) {
        listeners_.Add(owner, method);
    }
    void AddListener(std::function<void()> fn) { listeners_.Add(Callback(std::move(fn))); }
    // Removes the listeners added in code; scene bindings stay, as the scene wrote them.
    void RemoveAllListeners() { listeners_.Clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void Invoke();

private:
    Action listeners_;
};

// Calls a reflected method, logging an exception that escapes it with the component's path.
void CallMethod(Component& target, const MethodInfo& method, const MethodArg& arg);

}  // namespace sh
