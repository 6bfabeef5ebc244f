// A component: the game's logic on a scene object. The engine calls its lifecycle in the order
// written in Engine.h; everything it refers to is held through Ref.
#pragma once

#include "platform/core/Reflection.h"

#include <string>
#include <string_view>

namespace sh {

class Collider;
class Engine;
struct Collision;
struct ComponentIndexList;
class Routine;
struct RoutineHandle;

class Component : public Object {
public:
    static const TypeInfo& StaticType();
    virtual const TypeInfo& Type() const { return StaticType(); }

    Component() = default;
    Component(const Component& other);  // copies the game's fields, none of the engine's state
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    // The engine this component's object belongs to: delayed calls, routines, new objects and
    // services all go there, so engines side by side in one process stay apart. A component
    // that is in no engine yet (its tree still being built) has none to reach: asking throws,
    // and the engine's guard logs that with the component's path.
    Engine& engine() const;
    Transform* transform() const;
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const { return enabledCalled_; }

    // "Object/Path:Type", for logs and reports.
    std::string Path() const;

    template <class T>
    T* GetComponent() const;

    // Delayed calls by method name, counted in scaled time. An unregistered name is reported at
    // the call and nothing is scheduled.
    bool Invoke(std::string_view method, float seconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    // Routines owned by this component; they end when its object is hidden or it is destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    RoutineHandle StartCoroutine(std::string_view method);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Lifecycle, overridden by components.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts, sent by the physics room after each physics step. On an exit the other side
    // may already be destroyed: `other` (or the collision's collider and object) is then null.
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}

private:
    friend class GameObject;
    Engine* BoundEngine() const;
    // The bound engine, or null after logging which call found none.
    Engine* EngineFor(const char* call) const;

    friend class Engine;
    friend class ComponentIndex;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyRequested_ = false;
    bool destroyedCalled_ = false;
    int32_t updateSlot_ = -1, lateSlot_ = -1, fixedSlot_ = -1;
    // Its listing in the engine's index by type: none while the stamp is 0. The serial orders it
    // among its object's components.
    ComponentIndexList* indexList_ = nullptr;
    uint64_t indexStamp_ = 0;
    uint32_t indexSerial_ = 0;
};

}  // namespace sh
