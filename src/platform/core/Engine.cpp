#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Event.h"
#include "platform/core/FieldKinds.h"
#include "platform/core/Scene.h"

namespace sh {

namespace {
// Engines alive, oldest first; the newest is current. Tests make and drop engines in any order.
std::vector<Engine*>& Alive() {
    static std::vector<Engine*> alive;
    return alive;
}
Engine* g_current = nullptr;
// Delays arrive as 32-bit floats (0.8f is a hair above 0.8); this keeps them on the frame a
// designer expects without moving any wait by a noticeable amount.
constexpr double kTimeEpsilon = 1e-5;

bool HeapLess(const auto& a, const auto& b) {
    // std heaps are max-heaps; invert for the earliest due first, then the earliest scheduled.
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
}

std::vector<Handle> ComponentHandles(const GameObject* o) {
    std::vector<Handle> out;
    out.reserve(o->components().size());
    for (auto& c : o->components()) out.push_back(c->GetHandle());
    return out;
}
std::vector<Handle> ChildHandles(const GameObject* o) {
    std::vector<Handle> out;
    out.reserve(o->childCount());
    for (auto& c : o->children()) out.push_back(c->GetHandle());
    return out;
}
template <class T>
T* As(Handle h) {
    return static_cast<T*>(Object::Resolve(h));
}
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), assets_(config_.assetsDir) {
    Alive().push_back(this);
    g_current = this;
    Logger::SetCurrent(&logger_);
    clock_.fixedDeltaTime = config_.fixedDeltaTime;
    random_.Seed(config_.seed);
    scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    g_current = this;
    Logger::SetCurrent(&logger_);
    // Every object gets its OnDisable and OnDestroy, as on quit.
    while (!roots_.empty()) {
        GameObject* last = roots_.back().get();
        DestroyObjectNow(last);
    }
    for (auto& r : routines_)
        if (r->frame) r->frame.destroy();
    routines_.clear();
    // Newest first, each out of the table before it goes, and while the scenes still stand.
    while (!serviceOrder_.empty()) {
        const std::type_index key = serviceOrder_.back();
        serviceOrder_.pop_back();
        auto it = services_.find(key);
        if (it == services_.end()) continue;
        std::shared_ptr<void> doomed = std::move(it->second);
        services_.erase(it);
        doomed.reset();
    }
    services_.clear();
    scenes_.reset();
    auto& alive = Alive();
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
    g_current = alive.empty() ? nullptr : alive.back();
    Logger::SetCurrent(g_current ? &g_current->logger_ : nullptr);
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}
Engine* Engine::CurrentOrNull() {
    return g_current;
}

void Engine::AddSystem(EngineSystem* system) {
    systems_.push_back(system);
}
void Engine::RemoveSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// ---- frames -------------------------------------------------------------------------------

void Engine::Frame(double realDelta) {
    g_current = this;
    Logger::SetCurrent(&logger_);
    clock_.unscaledDeltaTime = realDelta;
    clock_.deltaTime = realDelta * clock_.timeScale;
    clock_.unscaledTime += realDelta;
    clock_.time += clock_.deltaTime;
    ++clock_.frameCount;

    DrainPosted();
    input_.BeginFrame();
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->OnInput(*this);

    RunPendingStarts();
    PhysicsSteps();
    RunPendingStarts();
    UpdatePass();
    LateUpdatePass();
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->OnAfterUpdate(*this);
    InvokePass();
    RoutinePass();
    scenes_->ProcessPending();
    DestroyPass();
    CompactLists();
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->OnEndOfFrame(*this);
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !quitRequested_; ++i) Frame();
}

void Engine::RunFor(double seconds) {
    const double end = clock_.unscaledTime + seconds - kTimeEpsilon;
    while (clock_.unscaledTime < end && !quitRequested_) Frame();
}

void Engine::RunPendingStarts() {
    // Start may enable more components; they start in the same pass.
    while (!pendingStarts_.empty()) {
        std::vector<Handle> batch;
        batch.swap(pendingStarts_);
        for (Handle h : batch) {
            Component* c = As<Component>(h);
            if (!c || c->started_ || !c->enabledCalled_) continue;
            c->started_ = true;
            Guard(c, "Start", [&] { c->Start(); });
        }
    }
}

void Engine::PhysicsSteps() {
    physicsAccumulator_ += clock_.deltaTime;
    const double step = clock_.fixedDeltaTime;
    int steps = 0;
    while (physicsAccumulator_ + kTimeEpsilon >= step && steps < config_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= step;
        clock_.fixedTime += step;
        clock_.inFixedStep = true;
        const size_t n = fixedUpdates_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = fixedUpdates_[i];
            if (c && c->started_) Guard(c, "FixedUpdate", [&] { c->FixedUpdate(); });
        }
        for (auto* s : std::vector<EngineSystem*>(systems_)) s->OnPhysicsStep(*this, float(step));
        clock_.inFixedStep = false;
        ++steps;
        RunPendingStarts();
    }
    // A long frame drops the backlog rather than spiralling.
    if (steps == config_.maxPhysicsStepsPerFrame)
        physicsAccumulator_ = std::min(physicsAccumulator_, step);
}

void Engine::UpdatePass() {
    const size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updates_[i];
        if (c && c->started_) Guard(c, "Update", [&] { c->Update(); });
    }
}

void Engine::LateUpdatePass() {
    const size_t n = lateUpdates_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = lateUpdates_[i];
        if (c && c->started_) Guard(c, "LateUpdate", [&] { c->LateUpdate(); });
    }
}

// ---- delayed calls ------------------------------------------------------------------------

bool Engine::Invoke(Component& target, std::string_view method, float seconds) {
    const MethodInfo* m = target.Type().FindMethod(method, ArgKind::None);
    if (!m) {
        log::EngineError("Invoke: '" + std::string(method) +
                         "' is not a registered method without argument of " + target.Type().name +
                         " (" + target.Path() + ")");
        return false;
    }
    invokes_.push_back(
        PendingInvoke{clock_.time + std::max(0.f, seconds), invokeSeq_++, target.GetHandle(), m});
    std::push_heap(invokes_.begin(), invokes_.end(), HeapLess<PendingInvoke, PendingInvoke>);
    return true;
}

void Engine::CancelInvoke(const Component& target, std::string_view method) {
    const Handle h = target.GetHandle();
    auto matches = [&](const PendingInvoke& p) {
        return p.target == h && (method.empty() || p.method->name == method);
    };
    std::erase_if(invokesHeld_, matches);
    auto gone = std::remove_if(invokes_.begin(), invokes_.end(), matches);
    if (gone == invokes_.end()) return;
    invokes_.erase(gone, invokes_.end());
    std::make_heap(invokes_.begin(), invokes_.end(), HeapLess<PendingInvoke, PendingInvoke>);
}

bool Engine::IsInvoking(const Component& target, std::string_view method) const {
    const Handle h = target.GetHandle();
    auto matches = [&](const PendingInvoke& p) {
        return p.target == h && (method.empty() || p.method->name == method);
    };
    return std::any_of(invokes_.begin(), invokes_.end(), matches) ||
           std::any_of(invokesHeld_.begin(), invokesHeld_.end(), matches);
}

void Engine::InvokePass() {
    const uint64_t passSeq = invokeSeq_;
    // Work scheduled during this pass is held aside until it ends, still visible to
    // IsInvoking and CancelInvoke from the calls that run meanwhile.
    invokesHeld_.clear();
    while (!invokes_.empty() && invokes_.front().due <= clock_.time + kTimeEpsilon) {
        std::pop_heap(invokes_.begin(), invokes_.end(), HeapLess<PendingInvoke, PendingInvoke>);
        PendingInvoke p = invokes_.back();
        invokes_.pop_back();
        if (p.seq >= passSeq) {
            invokesHeld_.push_back(p);
            continue;
        }
        // Runs even when the object was hidden meanwhile; dropped once the component is gone.
        if (Component* c = As<Component>(p.target)) CallMethod(*c, *p.method, MethodArg{});
    }
    for (auto& p : invokesHeld_) {
        invokes_.push_back(p);
        std::push_heap(invokes_.begin(), invokes_.end(), HeapLess<PendingInvoke, PendingInvoke>);
    }
    invokesHeld_.clear();
}

// ---- routines -----------------------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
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
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    const uint64_t id = e.id;
    Resume(e);  // runs at once up to its first wait
    if (!routinePassActive_) CollectRoutineGarbage();
    return RoutineHandle{id};
}

void Engine::Resume(RoutineEntry& e) {
    e.running = true;
    e.frame.promise().wait = WaitRequest{};
    e.frame.resume();
    e.running = false;
    auto& promise = e.frame.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            ReportException(As<Component>(e.owner), "routine", ex.what());
        } catch (...) {
            ReportException(As<Component>(e.owner), "routine", "unknown exception");
        }
        e.dead = true;
    }
    if (e.dead || e.frame.done()) {
        e.frame.destroy();
        e.frame = {};
        e.dead = true;
        return;
    }
    e.wait = promise.wait;
    e.suspendSeq = ++suspendSeq_;
    switch (e.wait.kind) {
        case WaitKind::ScaledSeconds:
            e.until = clock_.time + e.wait.seconds;
            break;
        case WaitKind::RealSeconds:
            e.until = clock_.unscaledTime + e.wait.seconds;
            break;
        case WaitKind::NextFrame:
            // Suspended before this frame's routine pass (from an Update, say), it still waits
            // for the next frame.
            e.frameReady = clock_.frameCount + 1;
            break;
        default:
            break;
    }
}

bool Engine::RoutineReady(const RoutineEntry& e) const {
    switch (e.wait.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::NextFrame:
            return clock_.frameCount >= e.frameReady;
        case WaitKind::ScaledSeconds:
            return clock_.time + kTimeEpsilon >= e.until;
        case WaitKind::RealSeconds:
            return clock_.unscaledTime + kTimeEpsilon >= e.until;
        case WaitKind::Operation:
            return !e.wait.operation || e.wait.operation->isDone();
        case WaitKind::Routine:
            for (auto& r : routines_)
                if (r->id == e.wait.routineId && !r->dead) return false;
            return true;
    }
    return true;
}

void Engine::RoutinePass() {
    routinePassActive_ = true;
    const uint64_t passSeq = suspendSeq_;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.dead || e.suspendSeq > passSeq) continue;
        if (!As<Component>(e.owner)) {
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

void Engine::CollectRoutineGarbage() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::unique_ptr<RoutineEntry>& e) {
                                       return e->dead && !e->running;
                                   }),
                    routines_.end());
}

void Engine::StopRoutine(RoutineHandle handle) {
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

void Engine::StopRoutinesOf(const Component& owner) {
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

size_t Engine::RoutineCount() const {
    return size_t(
        std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->dead; }));
}

// ---- lifecycle ----------------------------------------------------------------------------

void Engine::Register(Component* c) {
    const TypeInfo& t = c->Type();
    if (t.hasUpdate && c->updateSlot_ < 0) {
        c->updateSlot_ = int32_t(updates_.size());
        updates_.push_back(c);
    }
    if (t.hasLateUpdate && c->lateSlot_ < 0) {
        c->lateSlot_ = int32_t(lateUpdates_.size());
        lateUpdates_.push_back(c);
    }
    if (t.hasFixedUpdate && c->fixedSlot_ < 0) {
        c->fixedSlot_ = int32_t(fixedUpdates_.size());
        fixedUpdates_.push_back(c);
    }
}

void Engine::Unregister(Component* c) {
    if (c->updateSlot_ >= 0) updates_[size_t(c->updateSlot_)] = nullptr;
    if (c->lateSlot_ >= 0) lateUpdates_[size_t(c->lateSlot_)] = nullptr;
    if (c->fixedSlot_ >= 0) fixedUpdates_[size_t(c->fixedSlot_)] = nullptr;
    if (c->updateSlot_ >= 0 || c->lateSlot_ >= 0 || c->fixedSlot_ >= 0) listsDirty_ = true;
    c->updateSlot_ = c->lateSlot_ = c->fixedSlot_ = -1;
}

void Engine::CompactLists() {
    if (!listsDirty_) return;
    listsDirty_ = false;
    auto compact = [](std::vector<Component*>& list, int32_t Component::*slot) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[w] = list[r];
            list[w]->*slot = int32_t(w);
            ++w;
        }
        list.resize(w);
    };
    compact(updates_, &Component::updateSlot_);
    compact(lateUpdates_, &Component::lateSlot_);
    compact(fixedUpdates_, &Component::fixedSlot_);
}

void Engine::EnableComponent(Component* c) {
    if (c->enabledCalled_) return;
    c->enabledCalled_ = true;
    Register(c);
    if (!c->started_) pendingStarts_.push_back(c->GetHandle());
    Guard(c, "OnEnable", [&] { c->OnEnable(); });
}

void Engine::DisableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    Unregister(c);
    Guard(c, "OnDisable", [&] { c->OnDisable(); });
}

void Engine::ActivateTree(GameObject* o) {
    if (o->activeInHierarchy_ || !o->attached_) return;
    o->activeInHierarchy_ = true;
    const Handle self = o->GetHandle();
    for (Handle h : ComponentHandles(o)) {
        Component* c = As<Component>(h);
        if (!c || !Object::Resolve(self) || !o->activeInHierarchy_) break;
        if (!c->awoken_) {
            c->awoken_ = true;
            Guard(c, "Awake", [&] { c->Awake(); });
        }
        c = As<Component>(h);
        if (c && c->enabled_ && o->activeInHierarchy_ && !c->destroyRequested_) EnableComponent(c);
    }
    for (Handle h : ChildHandles(o)) {
        GameObject* child = As<GameObject>(h);
        if (!Object::Resolve(self) || !o->activeInHierarchy_) return;
        if (child && child->parent_ == o && child->activeSelf_) ActivateTree(child);
    }
}

void Engine::DeactivateTree(GameObject* o) {
    if (!o->activeInHierarchy_) return;
    for (Handle h : ChildHandles(o)) {
        GameObject* child = As<GameObject>(h);
        if (child && child->parent_ == o) DeactivateTree(child);
    }
    o->activeInHierarchy_ = false;
    for (Handle h : ComponentHandles(o)) {
        Component* c = As<Component>(h);
        if (!c) continue;
        DisableComponent(c);
        if ((c = As<Component>(h))) StopRoutinesOf(*c);
    }
}

void Engine::AttachTree(GameObject* o, bool attached) {
    o->attached_ = attached;
    for (auto& child : o->children_) AttachTree(child.get(), attached);
}

void Engine::ReportException(const Component* c, const char* what, const char* message) {
    log::EngineError(std::string("exception in ") + what + " of " +
                     (c ? c->Path() : std::string("?")) + ": " + message);
}

// ---- objects ------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(std::move(name));
    if (parent && parent->gameObject()) {
        GameObject* p = parent->gameObject();
        GameObject* raw = object.get();
        p->AdoptChild(std::move(object));
        return raw;
    }
    return AddRoot(std::move(object));
}

GameObject* Engine::AddRoot(std::unique_ptr<GameObject> object) {
    GameObject* raw = object.get();
    raw->parent_ = nullptr;
    roots_.push_back(std::move(object));
    AttachTree(raw, true);
    if (raw->activeSelf_) ActivateTree(raw);
    return raw;
}

void Engine::AddRoots(std::vector<std::unique_ptr<GameObject>> objects) {
    std::vector<Handle> added;
    added.reserve(objects.size());
    for (auto& object : objects) {
        if (!object) continue;
        GameObject* raw = object.get();
        raw->parent_ = nullptr;
        roots_.push_back(std::move(object));
        AttachTree(raw, true);
        added.push_back(raw->GetHandle());
    }
    // An earlier Awake may have destroyed, hidden or moved a later root meanwhile.
    for (Handle h : added) {
        GameObject* o = As<GameObject>(h);
        if (o && o->attached_ && o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_))
            ActivateTree(o);
    }
}

GameObject* Engine::FindObject(std::string_view path) const {
    if (path.empty()) return nullptr;
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* o = r->Find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

namespace {
GameObject* FindActive(GameObject* o, std::string_view name) {
    if (!o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (auto& c : o->children())
        if (GameObject* f = FindActive(c.get(), name)) return f;
    return nullptr;
}

void CloneInto(const GameObject& src, GameObject& dst, RemapTable& table,
               std::vector<Component*>& made) {
    dst.SetTag(src.tag());
    dst.SetLayer(src.layer());
    table.Add(src.GetHandle(), dst.GetHandle());
    table.Add(src.transform()->GetHandle(), dst.transform()->GetHandle());
    dst.transform()->localPosition = src.transform()->localPosition;
    dst.transform()->localRotation = src.transform()->localRotation;
    dst.transform()->localScale = src.transform()->localScale;
    for (auto& c : src.components()) {
        if (c.get() == src.transform()) continue;
        const TypeInfo& t = c->Type();
        if (!t.clone) {
            log::EngineError("copy of " + src.Path() + ": component " + t.name +
                             " cannot be copied");
            continue;
        }
        made.push_back(dst.AdoptComponentForCopy(t.clone(*c)));
        table.Add(c->GetHandle(), made.back()->GetHandle());
    }
    for (auto& child : src.children()) {
        auto copy = std::make_unique<GameObject>(child->name());
        GameObject& ref = *copy;
        ref.SetActiveSelfForCopy(child->activeSelf());
        dst.AdoptChild(std::move(copy));
        CloneInto(*child, ref, table, made);
    }
}
}  // namespace

GameObject* Engine::FindActiveByName(std::string_view name) const {
    for (auto& r : roots_)
        if (GameObject* f = FindActive(r.get(), name)) return f;
    return nullptr;
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    RemapTable table;
    std::vector<Component*> made;
    auto copy = std::make_unique<GameObject>(original.name());
    GameObject& root = *copy;
    root.SetActiveSelfForCopy(original.activeSelf());
    CloneInto(original, root, table, made);
    for (Component* c : made)
        c->Type().ForEachField([&](const FieldInfo& f) { f.ops->Remap(f.access(c), table); });
    if (parent && parent->gameObject()) {
        parent->gameObject()->AdoptChild(std::move(copy));
    } else {
        root.transform()->localPosition = original.transform()->position();
        root.transform()->localRotation = original.transform()->rotation();
        AddRoot(std::move(copy));
    }
    return &root;
}

void Engine::Destroy(GameObject* o) {
    if (!o || o->destroyRequested_) return;
    o->destroyRequested_ = true;
    destroyObjects_.push_back(o->GetHandle());
}

void Engine::Destroy(Component* c) {
    if (!c || c->destroyRequested_) return;
    if (c->gameObject() && c == c->gameObject()->transform()) {
        log::EngineError("a transform cannot be destroyed on its own: " + c->Path());
        return;
    }
    c->destroyRequested_ = true;
    destroyComponents_.push_back(c->GetHandle());
}

void Engine::DontDestroyOnLoad(GameObject* o) {
    if (!o) return;
    if (o->parent_) {
        log::EngineWarning("kept across loads only works on root objects; moving " + o->Path() +
                           " to the top");
        o->transform()->SetParent(nullptr, true);
    }
    o->keep_ = true;
}

void Engine::DestroyPass() {
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<Handle> components;
        components.swap(destroyComponents_);
        for (Handle h : components)
            if (Component* c = As<Component>(h)) DestroyComponentNow(c);
        std::vector<Handle> objects;
        objects.swap(destroyObjects_);
        for (Handle h : objects)
            if (GameObject* o = As<GameObject>(h)) DestroyObjectNow(o);
    }
}

void Engine::DestroyCallbacks(GameObject* o) {
    for (Handle h : ChildHandles(o))
        if (GameObject* child = As<GameObject>(h)) DestroyCallbacks(child);
    o->activeInHierarchy_ = false;
    for (Handle h : ComponentHandles(o)) {
        Component* c = As<Component>(h);
        if (!c) continue;
        DisableComponent(c);
        if (!(c = As<Component>(h))) continue;
        StopRoutinesOf(*c);
        if (c->awoken_ && !c->destroyedCalled_) {
            c->destroyedCalled_ = true;
            Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    }
}

void Engine::DestroyObjectNow(GameObject* o) {
    const Handle self = o->GetHandle();
    DestroyCallbacks(o);
    o = As<GameObject>(self);
    if (!o) return;
    std::unique_ptr<GameObject> owned;
    if (o->parent_) {
        owned = o->parent_->ReleaseChild(o);
    } else {
        for (auto it = roots_.begin(); it != roots_.end(); ++it) {
            if (it->get() == o) {
                owned = std::move(*it);
                roots_.erase(it);
                break;
            }
        }
    }
    // Unregister everything left before the memory goes.
    std::function<void(GameObject*)> unregister = [&](GameObject* g) {
        for (auto& c : g->components()) Unregister(c.get());
        for (auto& ch : g->children()) unregister(ch.get());
    };
    unregister(o);
    owned.reset();
}

void Engine::DestroyComponentNow(Component* c) {
    const Handle h = c->GetHandle();
    DisableComponent(c);
    if (!(c = As<Component>(h))) return;
    StopRoutinesOf(*c);
    if (c->awoken_ && !c->destroyedCalled_) {
        c->destroyedCalled_ = true;
        Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    if (!(c = As<Component>(h))) return;
    Unregister(c);
    if (GameObject* o = c->gameObject()) o->RemoveComponentNow(c);
}

void Engine::DestroySceneObjects() {
    std::vector<Handle> doomed;
    for (auto& r : roots_)
        if (!r->keep_) doomed.push_back(r->GetHandle());
    for (Handle h : doomed)
        if (GameObject* o = As<GameObject>(h)) DestroyObjectNow(o);
}

// ---- messages and application events -----------------------------------------------------

int Engine::SendMessage(std::string_view objectName, std::string_view method,
                        const std::string& text) {
    GameObject* o = FindActiveByName(objectName);
    if (!o) {
        log::EngineWarning("message " + std::string(method) + ": no active object named '" +
                           std::string(objectName) + "'");
        return 0;
    }
    int taken = 0;
    for (Handle h : ComponentHandles(o)) {
        Component* c = As<Component>(h);
        if (!c) continue;
        // A message may carry a text; a method that takes none is called without it.
        if (const MethodInfo* m = c->Type().FindMethod(method, ArgKind::String)) {
            CallMethod(*c, *m, MethodArg{text});
            ++taken;
        } else if (const MethodInfo* bare = c->Type().FindMethod(method, ArgKind::None)) {
            CallMethod(*c, *bare, MethodArg{});
            ++taken;
        }
    }
    if (taken == 0)
        log::EngineWarning("message " + std::string(method) + ": no component of '" + o->Path() +
                           "' has that method with a text argument or none");
    return taken;
}

void Engine::Post(std::function<void()> work) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
}

void Engine::DrainPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex_);
        work.swap(posted_);
    }
    for (auto& w : work) {
        try {
            w();
        } catch (const std::exception& e) {
            log::EngineError(std::string("exception in posted work: ") + e.what());
        }
    }
}

void Engine::Quit() {
    quitRequested_ = true;
}

void Engine::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    for (auto& fn : quitListeners_) fn();
}

void Engine::SetPaused(bool paused) {
    for (auto& fn : pauseListeners_) fn(paused);
}

void Engine::SetFocus(bool focused) {
    if (!focused) SetPaused(true);
}

// ---- the game's clock facade ------------------------------------------------------------

float Time::timeScale() {
    return Engine::Current().clock().timeScale;
}
void Time::SetTimeScale(float s) {
    Engine::Current().clock().timeScale = std::max(0.f, s);
}
float Time::deltaTime() {
    const Clock& c = Engine::Current().clock();
    return c.inFixedStep ? c.fixedDeltaTime : float(c.deltaTime);
}
float Time::unscaledDeltaTime() {
    return float(Engine::Current().clock().unscaledDeltaTime);
}
float Time::fixedDeltaTime() {
    return Engine::Current().clock().fixedDeltaTime;
}
double Time::time() {
    return Engine::Current().clock().time;
}
double Time::realtimeSinceStartup() {
    return Engine::Current().clock().unscaledTime;
}
int64_t Time::frameCount() {
    return Engine::Current().clock().frameCount;
}

}  // namespace sh
