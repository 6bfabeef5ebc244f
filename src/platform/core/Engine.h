// The engine: one object that owns the scene objects, the clocks, the scheduler of delayed calls
// and routines, input, the random source, assets, scenes and the services other rooms install.
//
// One frame, in this order:
//   posted main-thread work (worker completions, host messages) -> input (then systems' input) ->
//   physics steps (fixed 0.02 s of scaled time from an accumulator, at most a few per frame,
//   none at time scale 0; components' FixedUpdate, then each system's step) ->
//   per-frame updates -> late updates -> systems' after-update -> delayed calls and routines
//   that are due -> pending scene switch -> deferred destroys -> compaction of the update lists
//   (slots emptied by disabled or destroyed components) -> systems' end-of-frame pass.
// Start runs once per component just before its first update (or physics step).
// Lifecycle: Awake once when the object is first active in the hierarchy; OnEnable each time it
// becomes active and enabled (parent first); OnDisable and OnDestroy children first.
// Time is sampled once per frame; work added during the delayed-call and routine pass waits
// for the next pass.
// An object is bound to the engine it is added to (as a root, a child, a scene's object or a
// copy), and its components reach that engine, never another, with engine(): engines side by
// side in one process stay apart whichever was made last or is stepped first.
#pragma once

#include "platform/core/Assets.h"
#include "platform/core/ComponentIndex.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace sh {

class Engine;
class RemapTable;
class SceneManager;

// A room that takes part in the frame (physics, UI events, audio, the window).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnInput(Engine&) {}
    virtual void OnPhysicsStep(Engine&, float dt) {}
    virtual void OnAfterUpdate(Engine&) {}
    virtual void OnEndOfFrame(Engine&) {}
};

struct EngineConfig {
    std::string assetsDir = "assets";
    double frameTime = 1.0 / 60.0;  // the headless runner's fixed frame
    float fixedDeltaTime = 0.02f;
    int maxPhysicsStepsPerFrame = 4;
    uint64_t seed = 5489u;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The newest engine alive, whose log takes the lines written outside every engine. Nothing
    // else should ask for it: an object reaches its own engine through engine().
    static Engine& Current();

    const EngineConfig& config() const { return config_; }
    Logger& logger() { return logger_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Assets& assets() { return assets_; }
    SceneManager& scenes() { return *scenes_; }

    // Services installed by other rooms, one per type. The engine drops them after every
    // object is gone, newest first, so a service may use older ones while it shuts down.
    template <class T>
    T* Get() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T* Install(std::shared_ptr<T> service) {
        T* raw = service.get();
        const std::type_index key(typeid(T));
        std::erase(serviceOrder_, key);
        serviceOrder_.push_back(key);
        services_[key] = std::move(service);
        return raw;
    }
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    // Frames.
    void Frame(double realDeltaSeconds);
    void Frame() { Frame(config_.frameTime); }
    void RunFrames(int count);
    // Runs whole frames until this many real seconds have passed.
    void RunFor(double realSeconds);

    // Objects.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    GameObject* AddRoot(std::unique_ptr<GameObject> object);
    // Adds a whole scene's roots before any of them wakes, so every Awake can find the rest.
    void AddRoots(std::vector<std::unique_ptr<GameObject>> objects);
    const std::vector<std::unique_ptr<GameObject>>& roots() const;
    // By path from the roots ("Root/Child"), active or not.
    GameObject* FindObject(std::string_view path) const;
    // The first active object with this name (or tag) anywhere in the hierarchy, searched from
    // the roots in order, each tree parent first.
    GameObject* FindActiveByName(std::string_view name) const;
    GameObject* FindActiveWithTag(std::string_view tag) const;
    // Components by type, from an index the engine keeps (ComponentIndex.h says what it holds):
    // every component of type T or of a type derived from it on an object the engine holds, in
    // the order a walk of the hierarchy meets them (roots in order, each parent before its
    // children, an object's components as they were added). Without includeInactive only those
    // on objects active in the hierarchy; enabled or not either way, so filter on `enabled()` or
    // `isActiveAndEnabled()` where that matters. T must declare itself with SH_COMPONENT.
    //
    // A copy: the caller may add, move and switch anything while going through it, and destroy
    // (which waits for the end of the frame); only an unload at once (DestroySceneObjects) leaves
    // it pointing at what is gone, as it would any other pointer.
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachComponent<T>([&](T& c) { out.push_back(&c); }, includeInactive);
        return out;
    }
    // Without a copy: visit(T&) for each in the same order, until it returns false (when it
    // returns a bool). For a visit that only reads; one that changes the hierarchy does no harm
    // but may see components it added (last) and skips those it destroyed at once.
    template <class T, class Visit>
    void ForEachComponent(Visit&& visit, bool includeInactive = false) const {
        const std::vector<ComponentIndex::Entry>& list = index_.Ordered(T::StaticType());
        const ComponentIndex::Visiting visiting(index_);
        for (size_t i = 0; i < list.size(); ++i) {
            const ComponentIndex::Entry e = list[i];
            if (!ComponentIndex::Live(e)) continue;
            T* c = static_cast<T*>(e.component);
            if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
            if constexpr (std::is_void_v<std::invoke_result_t<Visit&, T&>>) {
                visit(*c);
            } else if (!visit(*c)) {
                return;
            }
        }
    }
    // The first of FindComponents<T>.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachComponent<T>(
            [&](T& c) {
                found = &c;
                return false;
            },
            includeInactive);
        return found;
    }
    // Grows whenever a component of type T (or derived) joins or leaves the hierarchy or the
    // hierarchy is reshaped, so a caller that keeps what it found knows when to look again.
    template <class T>
    uint64_t ComponentChanges() const {
        return index_.Changes(T::StaticType());
    }
    // Copies an object tree: component fields are copied and references inside the tree are
    // remapped to the copy. With a parent the copy keeps the original's local placement.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    // Takes effect at the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);
    // Unloads every root not kept across loads, at once (the scene manager's switch).
    void DestroySceneObjects();

    // Delayed calls.
    bool Invoke(Component& target, std::string_view method, float seconds) {
        return scheduler_.Invoke(target, method, seconds);
    }
    void CancelInvoke(const Component& target, std::string_view method = {}) {
        scheduler_.CancelInvoke(target, method);
    }
    bool IsInvoking(const Component& target, std::string_view method) const {
        return scheduler_.IsInvoking(target, method);
    }
    size_t PendingInvokeCount() const { return scheduler_.PendingInvokeCount(); }

    // Routines.
    RoutineHandle StartRoutine(Component& owner, Routine routine) {
        return scheduler_.StartRoutine(owner, std::move(routine));
    }
    void StopRoutine(RoutineHandle handle) { scheduler_.StopRoutine(handle); }
    void StopRoutinesOf(const Component& owner) { scheduler_.StopRoutinesOf(owner); }
    size_t RoutineCount() const { return scheduler_.RoutineCount(); }

    // Calls method M on each component of the active object named N: with the text when M
    // takes one, without it when M takes no argument. Returns how many components took it.
    int SendMessage(std::string_view objectName, std::string_view method, const std::string& text);

    // Runs on the main thread at the start of the next frame; callable from any thread.
    void Post(std::function<void()> work);

    // Application events.
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    // Runs the quit listeners once (the front end calls it when the loop ends).
    void Shutdown();
    void AddQuitListener(std::function<void()> fn) { quitListeners_.push_back(std::move(fn)); }
    void AddPauseListener(std::function<void(bool)> fn) {
        pauseListeners_.push_back(std::move(fn));
    }
    void SetPaused(bool paused);
    void SetFocus(bool focused);

    // Runs a callback, logging an exception that escapes it with the object's path.
    template <class F>
    void Guard(Component* c, const char* what, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            ReportException(c, what, e.what());
        } catch (...) {
            ReportException(c, what, "unknown exception");
        }
    }
    void ReportException(const Component* c, const char* what, const char* message);

private:
    // The lifecycle plumbing below is theirs to call.
    friend class Component;
    friend class GameObject;
    friend class Transform;

    void ActivateTree(GameObject* object);
    void DeactivateTree(GameObject* object);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void AttachTree(GameObject* object, bool attached);

    void RunPendingStarts();
    void PhysicsSteps();
    void UpdatePass();
    void LateUpdatePass();
    void DestroyPass();
    void CompactLists();
    void DrainPosted();
    void DestroyCallbacks(GameObject* object);
    void DestroyComponentNow(Component* c);
    void DestroyObjectNow(GameObject* object);
    void Register(Component* c);
    void Unregister(Component* c);
    // Roots know their place in the list, so taking one out does not search for it.
    void PutRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> TakeRoot(GameObject* object);
    GameObject* LastRoot();
    void CompactRoots() const;
    static void CloneInto(const GameObject& src, GameObject& dst, RemapTable& table,
                          std::vector<Component*>& made);

    EngineConfig config_;
    Logger logger_;
    Clock clock_;
    Input input_;
    Random random_;
    Assets assets_;
    std::unique_ptr<SceneManager> scenes_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::type_index> serviceOrder_;  // as installed
    std::vector<EngineSystem*> systems_;

    // Taken roots leave holes (null) until the next compaction; roots() never shows one.
    mutable std::vector<std::unique_ptr<GameObject>> roots_;
    mutable bool rootHoles_ = false;
    // Numbered and sorted when asked, hence mutable like the roots' holes.
    mutable ComponentIndex index_{roots_};
    std::vector<Component*> updates_, lateUpdates_, fixedUpdates_;
    bool listsDirty_ = false;
    std::vector<Handle> pendingStarts_;
    std::vector<Handle> destroyObjects_, destroyComponents_;
    double physicsAccumulator_ = 0;

    Scheduler scheduler_{*this};

    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;

    bool quitRequested_ = false;
    bool shutDown_ = false;
    std::vector<std::function<void()>> quitListeners_;
    std::vector<std::function<void(bool)>> pauseListeners_;
};

}  // namespace sh
