/*
 * Gives components their link to the engine: timers, routines and enabling are passed on to
 * whatever BoundEngine returns, and the name, tag and transform come from the owning game object.
 * Without an engine, calls that start something log an error through EngineFor and return an empty
 * result, while those that cancel or query quietly do nothing or answer false. Only engine()
 * throws, so it suits code that cannot go on without one.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"

#include <stdexcept>

namespace sh {

// The registry owns the entry and this static keeps a reference to it, so registration happens
// once, on the first call. The alias lets the C++ type lead to the same entry.
const TypeInfo& Component::StaticType() {
    static const TypeInfo& info = []() -> const TypeInfo& {
        auto t = std::make_unique<TypeInfo>();
        t->name = "Component";
        t->isComponent = true;
        t->isAbstract = true;
        TypeInfo& added = TypeRegistry::Add(std::move(t));
        TypeRegistry::Alias(std::type_index(typeid(Component)), &added);
        return added;
    }();
    return info;
}

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Engine& Component::engine() const {
    if (Engine* e = BoundEngine()) return *e;
    throw std::logic_error(Path() + " is in no engine");
}

Engine* Component::EngineFor(const char* call) const {
    Engine* e = BoundEngine();
    if (!e) log::EngineError(std::string(call) + " on " + Path() + ": it is in no engine");
    return e;
}

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

bool Component::CompareTag(std::string_view tag) const {
    return gameObject_ && gameObject_->CompareTag(tag);
}

// The flag is recorded in every case, but the engine is told only when the object is attached and
// active in its hierarchy. It is set before that call, so code run from there already sees the new
// value.
void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!gameObject_ || !gameObject_->attached() || !gameObject_->activeInHierarchy()) return;
    Engine* e = BoundEngine();
    if (!e) return;
    if (on)
        e->EnableComponent(this);
    else
        e->DisableComponent(this);
}

// Shows "?" in place of the object when there is no owner, so error messages can use it at any
// time.
std::string Component::Path() const {
    return (gameObject_ ? gameObject_->Path() : std::string("?")) + ":" + Type().name;
}

bool Component::Invoke(std::string_view method, float seconds) {
    Engine* e = EngineFor("Invoke");
    return e && e->Invoke(*this, method, seconds);
}
void Component::CancelInvoke() {
    if (Engine* e = BoundEngine()) e->CancelInvoke(*this);
}
void Component::CancelInvoke(std::string_view method) {
    if (Engine* e = BoundEngine()) e->CancelInvoke(*this, method);
}
bool Component::IsInvoking(std::string_view method) const {
    const Engine* e = BoundEngine();
    return e && e->IsInvoking(*this, method);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    Engine* e = EngineFor("StartCoroutine");
    if (!e) return {};
    return e->StartRoutine(*this, std::move(routine));
}

RoutineHandle Component::StartCoroutine(std::string_view method) {
    const MethodInfo* m = Type().FindMethod(method, ArgKind::None);
    // A method that returns no routine is refused before it is called, so a wrong name has no side
    // effects.
    if (!m || !m->returnsRoutine) {
        log::EngineError("StartCoroutine: '" + std::string(method) +
                         "' is not a registered routine of " + Type().name + " (" + Path() + ")");
        return {};
    }
    // The routine the call starts (if any) takes the next id; routines it starts come after.
    Engine* e = EngineFor("StartCoroutine");
    if (!e) return {};
    // The call itself gives back no handle, so the id is read beforehand and compared afterwards.
    // If the next id was 7 and is now 9, the method's own routine is 7 and it started another; if
    // it is still 7, nothing started and the handle is empty.
    const uint64_t id = e->scheduler_.nextRoutineId();
    m->call(*this, MethodArg{});
    return e->scheduler_.nextRoutineId() > id ? RoutineHandle{id} : RoutineHandle{};
}

void Component::StopCoroutine(RoutineHandle h) {
    if (Engine* e = BoundEngine()) e->StopRoutine(h);
}
void Component::StopAllCoroutines() {
    if (Engine* e = BoundEngine()) e->StopRoutinesOf(*this);
}

}  // namespace sh
