/*
 * Runs callbacks whose owners may already be destroyed, and turns bindings stored as names into
 * reflected method calls. An Event works through its bindings first, then hands over to its Action
 * for the listeners added in code. Both walk a copy of their list, so a callee may change the
 * original during the pass.
 */
#include "platform/core/Event.h"

#include "platform/core/Engine.h"

#include <algorithm>

namespace sh {

bool Callback::operator()() const {
    if (!fn_) return false;
    if (owned_ && !Object::Resolve(owner_)) return false;
    fn_();
    return true;
}

// Drops every duplicate, not just the first. SameAs matches only owned callbacks, so a listener
// added without an owner stays until Clear.
void Action::Remove(const Callback& c) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](const Callback& l) { return l.SameAs(c); }),
                     listeners_.end());
}

void Action::RemoveOwner(Handle owner) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(),
                       [&](const Callback& l) { return l.owned() && l.owner() == owner; }),
        listeners_.end());
}

bool Action::empty() const {
    return std::none_of(listeners_.begin(), listeners_.end(),
                        [](const Callback& c) { return bool(c); });
}

void Action::Invoke() {
    // Listeners may add or remove listeners while they run; run the ones present now.
    std::vector<Callback> now = listeners_;
    for (const Callback& c : now) {
        try {
            c();
        } catch (const std::exception& e) {
            log::EngineError(std::string("exception in a listener: ") + e.what());
        }
    }
    // Prunes the live list rather than the copy, which keeps listeners added during this pass.
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(),
                       [](const Callback& c) { return c.owned() && !Object::Resolve(c.owner()); }),
        listeners_.end());
}

void Event::Invoke() {
    const std::vector<EventBinding> now = bindings;
    for (const EventBinding& b : now) {
        GameObject* target = b.target.Get();
        if (!target) continue;
        const TypeInfo* type = TypeRegistry::Find(b.component);
        if (!type) continue;
        // A derived component matches too, and the method is then looked up on its actual type by
        // name and argument kind. A binding that fails at any step is skipped silently.
        Component* c = target->GetComponent(*type);
        if (!c) continue;
        const MethodInfo* m = c->Type().FindMethod(b.method, KindOf(b.arg));
        if (m) CallMethod(*c, *m, b.arg);
    }
    listeners_.Invoke();
}

void CallMethod(Component& target, const MethodInfo& method, const MethodArg& arg) {
    if (Engine* e = target.gameObject() ? target.gameObject()->engine() : nullptr) {
        e->Guard(&target, method.name.c_str(), [&] { method.call(target, arg); });
    } else {
        // Without an engine there is no guard, so an exception reaches the caller.
        method.call(target, arg);
    }
}

}  // namespace sh
