// Scene objects and their transforms: name, tag, layer, active state, hierarchy, components.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

class Engine;

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // A new object in this engine (as `new GameObject` in game code): under `parent` when one is
    // given, else a root.
    static GameObject* Create(Engine& engine, std::string name = "GameObject",
                              Transform* parent = nullptr);

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer);
    // Counts layer changes of every object, so a system mirroring layers can tell at a glance
    // that none changed since it last looked.
    static uint64_t LayerChanges();

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform* transform() const { return transform_; }

    Component* AddComponent(const TypeInfo& type);
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    Component* GetComponent(const TypeInfo& type) const;
    template <class T>
    T* GetComponent() const {
        return static_cast<T*>(GetComponent(T::StaticType()));
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (c->Type().IsA(T::StaticType())) out.push_back(static_cast<T*>(c.get()));
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    GameObject* root();
    size_t childCount() const { return children_.size(); }
    GameObject* GetChild(size_t index) const;
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // A descendant by "A/B/C" relative to this object.
    GameObject* Find(std::string_view path) const;
    std::string Path() const;
    int SiblingIndex() const;

    // Kept across scene loads (only meaningful on a root object).
    bool keepAcrossLoads() const { return keep_; }

    // Reflection state dump for tests and debugging.
    Json Dump(bool withChildren = false) const;

    // Attached means reachable from the engine's roots: only then do lifecycle calls happen.
    bool attached() const { return attached_; }
    // The engine this object was added to; null while it is in none (a tree being built). It
    // stays bound after it leaves, so late calls from its teardown still reach that engine.
    Engine* engine() const { return engine_; }

private:
    friend class Engine;
    friend class Transform;
    friend class SceneLoader;
    friend class ComponentIndex;
    // The lifecycle tests build detached trees so that attaching is the step under test.
    friend struct DetachedTreeBuilder;

    // For the engine and the loader: take over a child, remove a child.
    void AdoptChild(std::unique_ptr<GameObject> child, int index = -1);
    std::unique_ptr<GameObject> ReleaseChild(GameObject* child);
    // For copies and the loader: add a ready-made component without lifecycle calls yet.
    Component* AdoptComponentForCopy(std::unique_ptr<Component> c);
    void SetActiveSelfForCopy(bool active) { activeSelf_ = active; }
    void RemoveComponentNow(Component* c);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool attached_ = false;
    bool keep_ = false;
    bool destroyRequested_ = false;
    Transform* transform_ = nullptr;
    GameObject* parent_ = nullptr;
    Engine* engine_ = nullptr;
    int32_t rootSlot_ = -1;    // the place in the engine's roots while this is a root
    uint64_t indexOrder_ = 0;  // its place in the hierarchy walk, for the engine's index
    uint32_t nextSerial_ = 1;  // for the next component added (the transform has 0)
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

class Transform : public Component {
    SH_COMPONENT(Transform, Component)

    Vec3 localPosition{0, 0, 0};
    Quat localRotation = Identity();
    Vec3 localScale{1, 1, 1};

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    Vec3 eulerAngles() const { return ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(FromEuler(degrees)); }
    Vec3 localEulerAngles() const { return ToEuler(localRotation); }
    Vec3 lossyScale() const;
    Mat4 LocalToWorld() const;

    Vec3 forward() const { return Forward(rotation()); }
    Vec3 right() const { return Right(rotation()); }
    Vec3 up() const { return Up(rotation()); }
    void LookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));
    void LookAt(const Transform* target) {
        if (target) LookAt(target->position());
    }
    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const Vec3& eulerDegrees) {
        localRotation = localRotation * FromEuler(eulerDegrees);
    }

    Transform* parent() const;
    // Moves the object under `parent` (null: to the top of the hierarchy). With
    // worldPositionStays it keeps its place in the world; otherwise its local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    size_t childCount() const;
    Transform* GetChild(size_t index) const;
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetAsLastSibling();

    // The world poses of many transforms at once (a physics sync over every body, twice a
    // step): within one pass each ancestor is computed once, not again for every descendant; and
    // a transform whose local values and ancestors are as they were at its last pass keeps that
    // pass's answer, so a house of still walls costs a comparison each. The arithmetic is that of
    // position() and rotation(), so the results are identical. No transform may change while a
    // pass is in use.
    class PosePass {
    public:
        PosePass();
        Vec3 Position(const Transform& t);
        Quat Rotation(const Transform& t);

    private:
        void Fill(const Transform& t);
        uint64_t stamp_;
    };

private:
    // What the last pass that reached this transform found, and from what.
    struct PoseCache {
        uint64_t stamp = 0;    // the pass that last checked it
        uint64_t version = 0;  // changes whenever the answer was computed again; never reused
        uint64_t parentVersion = 0;
        const Transform* parent = nullptr;
        Vec3 localPosition{0};
        Quat localRotation = Identity();
        Vec3 localScale{0};
        Mat4 matrix{1.f};
        Vec3 position{0};
        Quat rotation = Identity();
    };
    mutable PoseCache pose_;
};

inline Engine* Component::BoundEngine() const {
    return gameObject_ ? gameObject_->engine() : nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && attached_) return nullptr;
    if (T* c = GetComponent<T>()) return c;
    for (auto& child : children_)
        if (T* c = child->GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

}  // namespace sh
