/*
 * Runs the game one frame at a time and carries its objects from attachment through wake-up to
 * release. Objects sit in a tree owned through the roots; enabling a component puts a raw pointer
 * to it in the per-frame lists, and disabling leaves a null there until the frame's end. Game
 * callbacks may change the tree at almost any point, so walks that make them hold handles and look
 * each one up again. Destroying only queues a request, which is carried out late in the frame,
 * after updates, delayed calls, routines and scene changes. The current engine and logger are
 * process-wide and follow the newest engine alive.
 */
#include "platform/core/Engine.h"

#include "platform/core/AsyncOperation.h"
#include "platform/core/Event.h"
#include "platform/core/FieldKinds.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace sh {

namespace {
// Engines alive, oldest first; the newest is current. Tests make and drop engines in any order.
std::vector<Engine*>& Alive() {
    // Being local to the function, the vector is built on first use, whatever order static objects
    // are initialised in.
    static std::vector<Engine*> alive;
    return alive;
}
Engine* g_current = nullptr;

// A snapshot of handles rather than pointers: a callback run during the walk may add, remove or
// free components, and a handle to a freed one resolves to null.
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
}  // namespace

// Members are initialised in the order of their declaration, so config_ has to be declared ahead
// of assets_, which reads its directory. The scene manager is made last because it is handed this
// engine and may then find the clock and random seed already set.
Engine::Engine(EngineConfig config) : config_(std::move(config)), assets_(config_.assetsDir) {
    Alive().push_back(this);
    g_current = this;
    Logger::SetCurrent(&logger_);
    clock_.fixedDeltaTime = config_.fixedDeltaTime;
    random_.Seed(config_.seed);
    scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    // Callbacks run during teardown must reach this engine and its log, even when a newer engine
    // was the current one.
    g_current = this;
    Logger::SetCurrent(&logger_);
    // Every object gets its OnDisable and OnDestroy, as on quit, the newest root first.
    while (GameObject* last = LastRoot()) DestroyObjectNow(last);
    scheduler_.DropRoutines();
    // Newest first, each out of the table before it goes, and while the scenes still stand.
    while (!serviceOrder_.empty()) {
        const std::type_index key = serviceOrder_.back();
        serviceOrder_.pop_back();
        auto it = services_.find(key);
        if (it == services_.end()) continue;
        // The service is moved out and its entry erased before the last step releases it, so a
        // destructor that looks in the table does not find the half-destroyed service there.
        std::shared_ptr<void> doomed = std::move(it->second);
        services_.erase(it);
        doomed.reset();
    }
    services_.clear();
    scenes_.reset();
    auto& alive = Alive();
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
    // Whichever engine is dropped, the newest one left becomes current. With A, B and C alive,
    // dropping B leaves C current; dropping C then makes it A.
    g_current = alive.empty() ? nullptr : alive.back();
    Logger::SetCurrent(g_current ? &g_current->logger_ : nullptr);
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

void Engine::AddSystem(EngineSystem* system) {
    systems_.push_back(system);
}
void Engine::RemoveSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// ---- frames -------------------------------------------------------------------------------

void Engine::Frame(double realDelta) {
    // Scaled time is what game logic and physics consume, while unscaled time ignores the scale. A
    // real delta of 0.02 at scale 0.5 adds 0.01 to time and 0.02 to unscaledTime.
    clock_.unscaledDeltaTime = realDelta;
    clock_.deltaTime = realDelta * clock_.timeScale;
    clock_.unscaledTime += realDelta;
    clock_.time += clock_.deltaTime;
    ++clock_.frameCount;

    DrainPosted();
    input_.BeginFrame();
    // Systems are walked over a copy, here and in the other passes, so one may add or remove
    // systems from inside its call. The change shows from the next pass; a system removed midway
    // is still called from the copy already taken.
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->OnInput(*this);

    RunPendingStarts();
    PhysicsSteps();
    RunPendingStarts();
    UpdatePass();
    LateUpdatePass();
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->OnAfterUpdate(*this);
    scheduler_.InvokePass();
    scheduler_.RoutinePass();
    // Scene changes come before the destroy pass so that destruction requested while they are
    // processed is carried out in this same frame. The lists are compacted after both, when no
    // update loop is using positions in them.
    scenes_->ProcessPending();
    DestroyPass();
    CompactLists();
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->OnEndOfFrame(*this);
}

void Engine::RunFrames(int count) {
    // The quit flag is looked at between frames, so the frame in which Quit is called still runs
    // to its end.
    for (int i = 0; i < count && !quitRequested_; ++i) Frame();
}

void Engine::RunFor(double seconds) {
    // Measured in unscaled time, so it ends even at a time scale of 0. The epsilon absorbs
    // rounding: from zero, ten frames of 0.1 add up to slightly less than 1.0, and a strict
    // comparison would run an eleventh.
    const double end = clock_.unscaledTime + seconds - kTimeEpsilon;
    while (clock_.unscaledTime < end && !quitRequested_) Frame();
}

void Engine::RunPendingStarts() {
    // Start may enable more components; they start in the same pass.
    while (!pendingStarts_.empty()) {
        std::vector<Handle> batch;
        batch.swap(pendingStarts_);
        for (Handle h : batch) {
            Component* c = ResolveAs<Component>(h);
            // A component disabled before its turn is dropped here and queued again by
            // EnableComponent, since it has not started. One toggled off and on is queued twice,
            // and started_ keeps Start to a single call.
            if (!c || c->started_ || !c->enabledCalled_) continue;
            c->started_ = true;
            Guard(c, "Start", [&] { c->Start(); });
        }
    }
}

void Engine::PhysicsSteps() {
    // Fixed steps are paid out of accumulated scaled time. With a step of 0.02, a frame of 0.05
    // runs two steps and carries about 0.01 over to the next. The epsilon lets a sum that rounding
    // left just short of a step count as a full one.
    physicsAccumulator_ += clock_.deltaTime;
    const double step = clock_.fixedDeltaTime;
    int steps = 0;
    while (physicsAccumulator_ + kTimeEpsilon >= step && steps < config_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= step;
        clock_.fixedTime += step;
        clock_.inFixedStep = true;
        // The count is taken anew for each step, so a component registered during this loop waits
        // for the next step. The list may grow meanwhile, which is why it is read by position and
        // not by iterator.
        const size_t n = fixedUpdates_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = fixedUpdates_[i];
            if (c && c->started_) Guard(c, "FixedUpdate", [&] { c->FixedUpdate(); });
        }
        // Systems step after every FixedUpdate and while inFixedStep is still set, so game code
        // they call from here also gets the fixed step from Time::deltaTime.
        for (auto* s : std::vector<EngineSystem*>(systems_)) s->OnPhysicsStep(*this, float(step));
        clock_.inFixedStep = false;
        ++steps;
        // Starting components between steps lets an object spawned in one step receive FixedUpdate
        // in the next step of the same frame.
        RunPendingStarts();
    }
    // A long frame drops the backlog rather than spiralling.
    if (steps == config_.maxPhysicsStepsPerFrame)
        physicsAccumulator_ = std::min(physicsAccumulator_, step);
}

void Engine::UpdatePass() {
    // Components registered during the pass lie beyond this count and wait for the next frame.
    // Those disabled during it leave a null, so the loop skips them without shifting its
    // neighbours.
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

// ---- lifecycle ----------------------------------------------------------------------------

void Engine::Register(Component* c) {
    const TypeInfo& t = c->Type();
    // A slot of -1 means not listed, so registering twice adds no second entry. Only types that
    // have the method are listed, which keeps idle components out of the per-frame loops.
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
    // The entry is blanked, not erased: an update pass may be going through this list by position,
    // and erasing would shift later components and make their slots wrong.
    if (c->updateSlot_ >= 0) updates_[size_t(c->updateSlot_)] = nullptr;
    if (c->lateSlot_ >= 0) lateUpdates_[size_t(c->lateSlot_)] = nullptr;
    if (c->fixedSlot_ >= 0) fixedUpdates_[size_t(c->fixedSlot_)] = nullptr;
    if (c->updateSlot_ >= 0 || c->lateSlot_ >= 0 || c->fixedSlot_ >= 0) listsDirty_ = true;
    c->updateSlot_ = c->lateSlot_ = c->fixedSlot_ = -1;
}

void Engine::CompactLists() {
    CompactRoots();
    if (!listsDirty_) return;
    listsDirty_ = false;
    // Closes the gaps in place and keeps the order of calls. For A, null, B the write position
    // trails the read position, B moves from 2 to 1 and its slot is rewritten to match, as
    // Unregister blanks whatever the slot points at.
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
    // The flag and the registration come before the callback, so an OnEnable that disables its own
    // component finds complete state to undo, and a nested enable returns at once.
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
    // A tree that is not attached, such as a copy still being filled, stays asleep here. The flag
    // set next also stops a nested call from waking the same object twice.
    if (o->activeInHierarchy_ || !o->attached_) return;
    o->activeInHierarchy_ = true;
    const Handle self = o->GetHandle();
    for (Handle h : ComponentHandles(o)) {
        Component* c = ResolveAs<Component>(h);
        if (!c || !Object::Resolve(self) || !o->activeInHierarchy_) break;
        if (!c->awoken_) {
            // Set before the call, so Awake runs once in a component's life even if its body hides
            // and shows the object again.
            c->awoken_ = true;
            Guard(c, "Awake", [&] { c->Awake(); });
        }
        // Looked up again because Awake may have destroyed the component, disabled it or hidden
        // the object. OnEnable follows directly, before the next component's Awake.
        c = ResolveAs<Component>(h);
        if (c && c->enabled_ && o->activeInHierarchy_ && !c->destroyRequested_) EnableComponent(c);
    }
    for (Handle h : ChildHandles(o)) {
        GameObject* child = ResolveAs<GameObject>(h);
        if (!Object::Resolve(self) || !o->activeInHierarchy_) return;
        // An earlier callback may have moved the child elsewhere; it is then no longer this
        // object's to wake.
        if (child && child->parent_ == o && child->activeSelf_) ActivateTree(child);
    }
}

void Engine::DeactivateTree(GameObject* o) {
    if (!o->activeInHierarchy_) return;
    // Children go first, the reverse of activation, so a child's OnDisable still sees its parent
    // active.
    for (Handle h : ChildHandles(o)) {
        GameObject* child = ResolveAs<GameObject>(h);
        if (child && child->parent_ == o) DeactivateTree(child);
    }
    o->activeInHierarchy_ = false;
    for (Handle h : ComponentHandles(o)) {
        Component* c = ResolveAs<Component>(h);
        if (!c) continue;
        DisableComponent(c);
        // Disabling alone leaves routines running; hiding the object ends them. This comes after
        // OnDisable so that routines started there are stopped too, and the component is looked up
        // again in case the callback destroyed it.
        if ((c = ResolveAs<Component>(h))) scheduler_.StopRoutinesOf(*c);
    }
}

void Engine::AttachTree(GameObject* o, bool attached) {
    // The lambda takes itself as an argument in order to recurse. The engine pointer is set on
    // detaching as well, so a detached tree still knows its engine.
    const auto mark = [attached, this](const auto& self, GameObject* g) -> void {
        g->attached_ = attached;
        g->engine_ = this;
        for (auto& child : g->children_) self(self, child.get());
    };
    mark(mark, o);
    if (attached)
        index_.AddTree(*o);
    else
        index_.RemoveTree(*o);
}

void Engine::ReportException(const Component* c, const char* what, const char* message) {
    log::EngineError(std::string("exception in ") + what + " of " +
                     (c ? c->Path() : std::string("?")) + ": " + message);
}

// ---- objects ------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(std::move(name));
    object->engine_ = this;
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
    // The order matters: the index looks for the new root at the end of roots_ to number it
    // cheaply, and ActivateTree does nothing on a tree that is not attached yet.
    raw->parent_ = nullptr;
    PutRoot(std::move(object));
    AttachTree(raw, true);
    if (raw->activeSelf_) ActivateTree(raw);
    return raw;
}

// Attaches all the roots before waking the first, so an Awake can already find objects from later
// roots by path or through the index.
void Engine::AddRoots(std::vector<std::unique_ptr<GameObject>> objects) {
    std::vector<Handle> added;
    added.reserve(objects.size());
    for (auto& object : objects) {
        if (!object) continue;
        GameObject* raw = object.get();
        raw->parent_ = nullptr;
        PutRoot(std::move(object));
        AttachTree(raw, true);
        added.push_back(raw->GetHandle());
    }
    // An earlier Awake may have destroyed, hidden or moved a later root meanwhile.
    for (Handle h : added) {
        GameObject* o = ResolveAs<GameObject>(h);
        if (o && o->attached_ && o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_))
            ActivateTree(o);
    }
}

GameObject* Engine::FindObject(std::string_view path) const {
    if (path.empty()) return nullptr;
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : roots()) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        // A root of the right name that lacks the rest of the path does not end the search. For
        // "House/Door", a second root named House is tried when the first has no Door. Inactive
        // objects are found too.
        if (GameObject* o = r->Find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

namespace {
// An inactive object hides its whole tree.
template <class Match>
GameObject* FindActive(GameObject* o, const Match& match) {
    if (!o->activeInHierarchy()) return nullptr;
    if (match(*o)) return o;
    for (auto& c : o->children())
        if (GameObject* f = FindActive(c.get(), match)) return f;
    return nullptr;
}
}  // namespace

GameObject* Engine::FindActiveByName(std::string_view name) const {
    const auto named = [&](const GameObject& o) { return o.name() == name; };
    for (auto& r : roots())
        if (GameObject* f = FindActive(r.get(), named)) return f;
    return nullptr;
}

GameObject* Engine::FindActiveWithTag(std::string_view tag) const {
    const auto tagged = [&](const GameObject& o) { return o.CompareTag(tag); };
    for (auto& r : roots())
        if (GameObject* f = FindActive(r.get(), tagged)) return f;
    return nullptr;
}

void Engine::CloneInto(const GameObject& src, GameObject& dst, RemapTable& table,
                       std::vector<Component*>& made) {
    dst.SetTag(src.tag());
    dst.SetLayer(src.layer());
    table.Add(src.GetHandle(), dst.GetHandle());
    table.Add(src.transform()->GetHandle(), dst.transform()->GetHandle());
    dst.transform()->localPosition = src.transform()->localPosition;
    dst.transform()->localRotation = src.transform()->localRotation;
    dst.transform()->localScale = src.transform()->localScale;
    for (auto& c : src.components()) {
        // The new object already has its own transform, whose local values were copied above, so
        // cloning this one would give it a second.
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

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
    RemapTable table;
    std::vector<Component*> made;
    auto copy = std::make_unique<GameObject>(original.name());
    GameObject& root = *copy;
    root.SetActiveSelfForCopy(original.activeSelf());
    CloneInto(original, root, table, made);
    // References are redirected only after the whole tree is copied, because a field may refer to
    // an object copied later than its owner. This also has to precede attaching, which can run
    // Awake.
    for (Component* c : made)
        c->Type().ForEachField([&](const FieldInfo& f) { f.ops->Remap(f.access(c), table); });
    if (parent && parent->gameObject()) {
        parent->gameObject()->AdoptChild(std::move(copy));
    } else {
        // A copy without a parent takes the original's world position and rotation as its local
        // ones. An original at 1 under an unrotated, unscaled parent at 10 gives a copy at 11.
        // Under a given parent the local values stay as copied.
        root.transform()->localPosition = original.transform()->position();
        root.transform()->localRotation = original.transform()->rotation();
        AddRoot(std::move(copy));
    }
    return &root;
}

void Engine::Destroy(GameObject* o) {
    if (!o || o->destroyRequested_) return;
    // The flag makes repeated requests harmless, and queuing a handle rather than a pointer covers
    // an object that goes earlier, for instance along with its parent.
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
    // DestroySceneObjects checks this flag on roots alone, which is why a child is moved to the
    // top first.
    o->keep_ = true;
}

void Engine::DestroyPass() {
    // OnDisable and OnDestroy may request more destruction, so the queues are swapped out and the
    // loop repeats until both are empty.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<Handle> components;
        components.swap(destroyComponents_);
        for (Handle h : components)
            if (Component* c = ResolveAs<Component>(h)) DestroyComponentNow(c);
        std::vector<Handle> objects;
        objects.swap(destroyObjects_);
        for (Handle h : objects)
            if (GameObject* o = ResolveAs<GameObject>(h)) DestroyObjectNow(o);
    }
}

void Engine::DestroyCallbacks(GameObject* o) {
    for (Handle h : ChildHandles(o))
        if (GameObject* child = ResolveAs<GameObject>(h)) DestroyCallbacks(child);
    o->activeInHierarchy_ = false;
    for (Handle h : ComponentHandles(o)) {
        Component* c = ResolveAs<Component>(h);
        if (!c) continue;
        DisableComponent(c);
        if (!(c = ResolveAs<Component>(h))) continue;
        scheduler_.StopRoutinesOf(*c);
        // A component that never woke gets no OnDestroy, and the second flag keeps the call from
        // being repeated if destruction is entered again.
        if (c->awoken_ && !c->destroyedCalled_) {
            c->destroyedCalled_ = true;
            Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
        }
    }
}

void Engine::DestroyObjectNow(GameObject* o) {
    const Handle self = o->GetHandle();
    // All callbacks run while the tree is still whole, so OnDestroy can reach parents and
    // siblings. Any of them may have freed the object itself, hence the second look-up.
    DestroyCallbacks(o);
    o = ResolveAs<GameObject>(self);
    if (!o) return;
    std::unique_ptr<GameObject> owned;
    if (o->parent_) {
        owned = o->parent_->ReleaseChild(o);
    } else {
        owned = TakeRoot(o);
    }
    // Unregister everything left before the memory goes.
    std::function<void(GameObject*)> unregister = [&](GameObject* g) {
        for (auto& c : g->components()) {
            // Callbacks may have enabled or added components, and a raw pointer left in an update
            // list would outlive its object. Both calls do nothing for a component already taken
            // out.
            Unregister(c.get());
            index_.Remove(*c);
        }
        for (auto& ch : g->children()) unregister(ch.get());
    };
    unregister(o);
    owned.reset();
}

void Engine::DestroyComponentNow(Component* c) {
    const Handle h = c->GetHandle();
    DisableComponent(c);
    if (!(c = ResolveAs<Component>(h))) return;
    scheduler_.StopRoutinesOf(*c);
    if (c->awoken_ && !c->destroyedCalled_) {
        c->destroyedCalled_ = true;
        Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    if (!(c = ResolveAs<Component>(h))) return;
    Unregister(c);
    index_.Remove(*c);
    if (GameObject* o = c->gameObject()) o->RemoveComponentNow(c);
}

void Engine::DestroySceneObjects() {
    // The doomed roots are collected first, since destroying one runs callbacks that may add or
    // remove others and so change the vector.
    std::vector<Handle> doomed;
    for (auto& r : roots())
        if (!r->keep_) doomed.push_back(r->GetHandle());
    for (Handle h : doomed)
        if (GameObject* o = ResolveAs<GameObject>(h)) DestroyObjectNow(o);
    CompactRoots();
}

// ---- the list of roots --------------------------------------------------------------------

const std::vector<std::unique_ptr<GameObject>>& Engine::roots() const {
    // Holes are closed on reading, so callers never meet a null root. The result is the live
    // vector: adding a root while walking it can invalidate the walk.
    CompactRoots();
    return roots_;
}

void Engine::PutRoot(std::unique_ptr<GameObject> object) {
    object->rootSlot_ = int32_t(roots_.size());
    roots_.push_back(std::move(object));
}

std::unique_ptr<GameObject> Engine::TakeRoot(GameObject* object) {
    const int32_t slot = object->rootSlot_;
    // An object that is not at its recorded slot is not a root here; the caller gets null and the
    // list stays as it was.
    if (slot < 0 || size_t(slot) >= roots_.size() || roots_[size_t(slot)].get() != object)
        return nullptr;
    object->rootSlot_ = -1;
    // The hole is closed by the next compaction, so that unloading a whole scene moves every
    // remaining root once instead of once per root unloaded.
    if (size_t(slot) + 1 == roots_.size()) {
        std::unique_ptr<GameObject> owned = std::move(roots_.back());
        roots_.pop_back();
        return owned;
    }
    rootHoles_ = true;
    // Moving out of a unique_ptr leaves it null, and that null is the hole CompactRoots removes.
    return std::move(roots_[size_t(slot)]);
}

GameObject* Engine::LastRoot() {
    while (!roots_.empty() && !roots_.back()) roots_.pop_back();
    return roots_.empty() ? nullptr : roots_.back().get();
}

void Engine::CompactRoots() const {
    if (!rootHoles_) return;
    rootHoles_ = false;
    size_t w = 0;
    for (size_t r = 0; r < roots_.size(); ++r) {
        if (!roots_[r]) continue;
        if (w != r) roots_[w] = std::move(roots_[r]);
        // Slots must follow the move, because TakeRoot finds a root by its slot alone.
        roots_[w]->rootSlot_ = int32_t(w);
        ++w;
    }
    roots_.resize(w);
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
    // Every component with a matching method is called, not just the first, so two listeners give
    // a result of 2. Handles are used because a called method may destroy the components after it.
    for (Handle h : ComponentHandles(o)) {
        Component* c = ResolveAs<Component>(h);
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
        // The lock is held only for the swap. Work that posts more work therefore does not
        // deadlock on the mutex, and what it adds runs in the next frame.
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
    // Only raises the flag that RunFrames and RunFor check; the quit listeners run from Shutdown.
    quitRequested_ = true;
}

void Engine::Shutdown() {
    if (shutDown_) return;
    // Set before the listeners run, so one that calls Shutdown again returns at once.
    shutDown_ = true;
    for (auto& fn : quitListeners_) fn();
}

void Engine::SetPaused(bool paused) {
    // Only notifies the listeners; the clock and its scale are left as they are.
    for (auto& fn : pauseListeners_) fn(paused);
}

void Engine::SetFocus(bool focused) {
    if (!focused) SetPaused(true);
}

// ---- the game's clock facade ------------------------------------------------------------

float Time::timeScale(const Engine& e) {
    return e.clock().timeScale;
}
void Time::SetTimeScale(Engine& e, float s) {
    // Negative scales become 0, so game time can stop but not run backwards. A change made during
    // a frame shows in the delta of the next, as Frame computes it at the start.
    e.clock().timeScale = std::max(0.f, s);
}
float Time::deltaTime(const Engine& e) {
    const Clock& c = e.clock();
    // Inside a physics step this gives the step length, so movement code written against deltaTime
    // works the same in Update and FixedUpdate.
    return c.inFixedStep ? c.fixedDeltaTime : float(c.deltaTime);
}
float Time::unscaledDeltaTime(const Engine& e) {
    return float(e.clock().unscaledDeltaTime);
}
float Time::fixedDeltaTime(const Engine& e) {
    return e.clock().fixedDeltaTime;
}
double Time::time(const Engine& e) {
    return e.clock().time;
}
double Time::realtimeSinceStartup(const Engine& e) {
    // The sum of the real deltas passed to Frame, not a reading of the system clock, so it stays
    // the same throughout a frame.
    return e.clock().unscaledTime;
}
int64_t Time::frameCount(const Engine& e) {
    return e.clock().frameCount;
}

}  // namespace sh
