// The engine: one object that owns the scene objects, the clocks, delayed calls, routines,
// input, the random source, assets, scenes and the services other rooms install.
//
// One frame, in this order:
//   posted main-thread work (worker completions, host messages) -> input ->
//   physics steps (fixed 0.02 s of scaled time from an accumulator, at most a few per frame,
//   none at time scale 0; components' FixedUpdate, then each system's step) ->
//   per-frame updates -> late updates -> systems' after-update -> delayed calls and routines
//   that are due -> pending scene switch -> deferred destroys.
// Start runs once per component just before its first update (or physics step).
// Lifecycle: Awake once when the object is first active in the hierarchy; OnEnable each time it
// becomes active and enabled (parent first); OnDisable and OnDestroy children first.
// Time is sampled once per frame; work added during the delayed-call and routine pass waits
// for the next pass.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace sh {

class Engine;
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

    // The engine the game's static accessors reach (the newest one alive).
    static Engine& Current();
    static Engine* CurrentOrNull();

    const EngineConfig& config() const { return config_; }
    Logger& logger() { return logger_; }
    Clock& clock() { return clock_; }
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
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // By path from the roots ("Root/Child"), active or not.
    GameObject* FindObject(std::string_view path) const;
    // The first active object with this name anywhere in the hierarchy.
    GameObject* FindActiveByName(std::string_view name) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& r : roots_)
            if (T* c = r->GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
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
    bool Invoke(Component& target, std::string_view method, float seconds);
    void CancelInvoke(const Component& target, std::string_view method = {});
    bool IsInvoking(const Component& target, std::string_view method) const;
    size_t PendingInvokeCount() const { return invokes_.size() + invokesHeld_.size(); }

    // Routines.
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Component& owner);
    size_t RoutineCount() const;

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

    // Lifecycle plumbing used by GameObject and Component.
    void ActivateTree(GameObject* object);
    void DeactivateTree(GameObject* object);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void AttachTree(GameObject* object, bool attached);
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
    friend class Component;  // reads the id a routine started by name took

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

    void RunPendingStarts();
    void PhysicsSteps();
    void UpdatePass();
    void LateUpdatePass();
    void InvokePass();
    void RoutinePass();
    void DestroyPass();
    void CompactLists();
    void DrainPosted();
    void Resume(RoutineEntry& entry);
    bool RoutineReady(const RoutineEntry& entry) const;
    void DestroyCallbacks(GameObject* object);
    void DestroyComponentNow(Component* c);
    void DestroyObjectNow(GameObject* object);
    void Register(Component* c);
    void Unregister(Component* c);
    void CollectRoutineGarbage();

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

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> updates_, lateUpdates_, fixedUpdates_;
    bool listsDirty_ = false;
    std::vector<Handle> pendingStarts_;
    std::vector<Handle> destroyObjects_, destroyComponents_;
    double physicsAccumulator_ = 0;

    std::vector<PendingInvoke> invokes_;      // a min-heap on (due, seq)
    std::vector<PendingInvoke> invokesHeld_;  // due, but scheduled during the running pass
    uint64_t invokeSeq_ = 0;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    uint64_t nextRoutineId_ = 1;
    uint64_t suspendSeq_ = 0;
    bool routinePassActive_ = false;

    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;

    bool quitRequested_ = false;
    bool shutDown_ = false;
    std::vector<std::function<void()>> quitListeners_;
    std::vector<std::function<void(bool)>> pauseListeners_;
};

}  // namespace sh
