/*
 * Edits the tree of objects and works out world poses from local ones. Each object owns its
 * children and components and points back to its parent without owning it. Changes to the tree are
 * reported to the engine's component index, and the engine's ActivateTree or DeactivateTree
 * follows when activity in the hierarchy changes. World getters walk up the parents on each call,
 * while a PosePass keeps results in the transforms so that shared ancestors are worked out once
 * per pass.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldKinds.h"

#include <algorithm>
#include <atomic>

namespace sh {

SH_REFLECT(Transform, "Transform") {}

// The transform goes straight into the list as its first component. The raw transform_ stays valid
// when the vector grows, because only the owning pointers move.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    t->awoken_ = true;  // a transform has no lifecycle of its own
    transform_ = t.get();
    components_.push_back(std::move(t));
}

// The transform was added first, so it goes last and the destructors of the other components can
// still reach it.
GameObject::~GameObject() {
    // Children first, then components in reverse order of addition.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(Engine& engine, std::string name, Transform* parent) {
    return engine.CreateObject(std::move(name), parent);
}

namespace {
// These counters are shared by every engine in the process, so a number taken from one of them is
// not handed out twice.
std::atomic<uint64_t> layerChanges{0};
std::atomic<uint64_t> posePasses{0};
std::atomic<uint64_t> poseVersions{0};
}  // namespace

void GameObject::SetLayer(int layer) {
    // Layer 40 is stored as 31 and -3 as 0. The comparison uses the clamped value, so asking for
    // 40 on layer 31 does not count as a change.
    const int clamped = std::clamp(layer, 0, 31);
    if (clamped == layer_) return;
    layer_ = clamped;
    layerChanges.fetch_add(1, std::memory_order_relaxed);
}

uint64_t GameObject::LayerChanges() {
    return layerChanges.load(std::memory_order_relaxed);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // The flag is kept even when no callbacks can run yet. Under an inactive parent the object's
    // activity in the hierarchy does not change, so there is nothing to switch.
    if (!attached_) return;
    const bool parentActive = !parent_ || parent_->activeInHierarchy_;
    if (!parentActive || !engine_) return;
    if (active)
        engine_->ActivateTree(this);
    else
        engine_->DeactivateTree(this);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        log::EngineError("cannot add component " + type.name + " to " + Path() +
                         ": it is abstract");
        return nullptr;
    }
    Component* c = AdoptComponentForCopy(type.create());
    if (attached_ && activeInHierarchy_ && engine_) {
        Engine& e = *engine_;
        // Awake may destroy this component, disable it or deactivate its object. The handle and
        // both flags are therefore checked again before enabling.
        const Handle h = c->GetHandle();
        c->awoken_ = true;
        e.Guard(c, "Awake", [&] { c->Awake(); });
        if (Object::Resolve(h) && c->enabled_ && activeInHierarchy_) e.EnableComponent(c);
    }
    return c;
}

// Takes ownership without running Awake, which is left to the caller. The serial grows with each
// addition and is set before the component enters the index.
Component* GameObject::AdoptComponentForCopy(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    c->indexSerial_ = nextSerial_++;
    components_.push_back(std::move(c));
    Component* added = components_.back().get();
    if (attached_ && engine_) engine_->index_.Add(*added);
    return added;
}

// Erasing the slot frees the component. No lifecycle callback is run here, and a component this
// object does not own is ignored.
void GameObject::RemoveComponentNow(Component* c) {
    auto it =
        std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == c; });
    if (it != components_.end()) components_.erase(it);
}

// The first match in order of addition wins, a derived type counts as a match, and disabled
// components are included.
Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (c->Type().IsA(type)) return c.get();
    return nullptr;
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

GameObject* GameObject::GetChild(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

// For "A/B" the first round steps to child A and leaves "B" for the second. An empty path gives
// this object, and "A/" gives A. Only the first child of a given name is followed: if two are
// called A and just the second holds B, the result is null. Inactive children are found too.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* o = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : o->children_) {
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        o = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<GameObject*>(o);
}

std::string GameObject::Path() const {
    std::string p = name_;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

// A root reports 0 whatever its place among the roots.
int GameObject::SiblingIndex() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return int(i);
    return 0;
}

// A negative index, or one at or past the end, appends; with three children, 1 inserts before the
// second and 3 appends. The local placement is left as it is, so the child's world pose follows
// the new parent.
void GameObject::AdoptChild(std::unique_ptr<GameObject> child, int index) {
    GameObject* raw = child.get();
    raw->parent_ = this;
    if (index < 0 || size_t(index) >= children_.size())
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
    // A child joins its parent's engine; one built under a tree that is in none waits for it.
    if (engine_ && (attached_ != raw->attached_ || raw->engine_ != engine_))
        engine_->AttachTree(raw, attached_);
    else if (engine_ && attached_)
        engine_->index_.OrderChanged();
    // Comes after the attach step, so the child already belongs to this engine when its callbacks
    // run. A child that is already active is not woken again.
    if (engine_ && attached_ && activeInHierarchy_ && raw->activeSelf_ && !raw->activeInHierarchy_)
        engine_->ActivateTree(raw);
}

// Returns null if the object is not a child of this one. The engine binding, attachment and
// activity flags keep their old values, and the caller must bring them up to date.
std::unique_ptr<GameObject> GameObject::ReleaseChild(GameObject* child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
    if (it == children_.end()) return nullptr;
    // Ownership moves out before the erase, which would otherwise destroy the child.
    std::unique_ptr<GameObject> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

Json GameObject::Dump(bool withChildren) const {
    Json o;
    o["name"] = name_;
    o["path"] = Path();
    o["tag"] = tag_;
    o["layer"] = layer_;
    o["active"] = activeSelf_;
    o["activeInHierarchy"] = activeInHierarchy_;
    // Position and rotation are world values, while the scale written below is local.
    const Vec3 p = transform_->position();
    o["position"] = Json::array({p.x, p.y, p.z});
    const Vec3 r = transform_->eulerAngles();
    o["rotation"] = Json::array({r.x, r.y, r.z});
    const Vec3 s = transform_->localScale;
    o["scale"] = Json::array({s.x, s.y, s.z});
    Json comps = Json::array();
    for (auto& c : components_) {
        // The pose is already written above, so the transform is left out of the components.
        if (c.get() == transform_) continue;
        Json cj;
        cj["type"] = c->Type().name;
        cj["enabled"] = c->enabled();
        Json fields = Json::object();
        Component* comp = c.get();
        c->Type().ForEachField(
            [&](const FieldInfo& f) { fields[f.name] = f.ops->Dump(f.access(comp)); });
        cj["fields"] = fields;
        comps.push_back(cj);
    }
    o["components"] = comps;
    Json kids = Json::array();
    for (auto& c : children_) kids.push_back(withChildren ? c->Dump(true) : Json(c->name_));
    o["children"] = kids;
    return o;
}

// ---- Transform ----------------------------------------------------------------------------

Mat4 Transform::LocalToWorld() const {
    // Matrices apply right to left: scale, then rotation, then translation. With scale 2, no
    // rotation and position (5,0,0), the local point (1,0,0) lands on (7,0,0).
    Mat4 m = glm::translate(Mat4(1.f), localPosition) * glm::mat4_cast(localRotation) *
             glm::scale(Mat4(1.f), localScale);
    if (Transform* p = parent()) return p->LocalToWorld() * m;
    return m;
}

Transform::PosePass::PosePass() : stamp_(posePasses.fetch_add(1, std::memory_order_relaxed) + 1) {}

void Transform::PosePass::Fill(const Transform& t) {
    PoseCache& c = t.pose_;
    // A transform is examined once per pass, so a local change made after that shows up only in a
    // later pass.
    if (c.stamp == stamp_) return;
    const Transform* p = t.parent();
    // The parent must be current first, since its version and matrix are used below.
    if (p) Fill(*p);
    const uint64_t parentVersion = p ? p->pose_.version : 0;
    // A rebuilt pose takes a new version, which makes its children rebuild as well. If a child
    // recorded parent version 7 and the parent has since moved to 12, the child's own fields may
    // be unchanged and it is still recomputed. Version 0 marks a pose never computed, or the lack
    // of a parent.
    const bool same = c.version != 0 && c.parent == p && c.parentVersion == parentVersion &&
                      c.localPosition == t.localPosition && c.localRotation == t.localRotation &&
                      c.localScale == t.localScale;
    c.stamp = stamp_;
    if (same) return;
    c.matrix = glm::translate(Mat4(1.f), t.localPosition) * glm::mat4_cast(t.localRotation) *
               glm::scale(Mat4(1.f), t.localScale);
    c.position = t.localPosition;
    c.rotation = t.localRotation;
    if (p) {
        c.position = Vec3(p->pose_.matrix * Vec4(t.localPosition, 1.f));
        c.matrix = p->pose_.matrix * c.matrix;
        // Rotation is combined from quaternions, because the matrix also carries scale.
        c.rotation = glm::normalize(p->pose_.rotation * t.localRotation);
    }
    c.parent = p;
    c.parentVersion = parentVersion;
    c.localPosition = t.localPosition;
    c.localRotation = t.localRotation;
    c.localScale = t.localScale;
    c.version = poseVersions.fetch_add(1, std::memory_order_relaxed) + 1;
}

Vec3 Transform::PosePass::Position(const Transform& t) {
    Fill(t);
    return t.pose_.position;
}

Quat Transform::PosePass::Rotation(const Transform& t) {
    Fill(t);
    return t.pose_.rotation;
}

Vec3 Transform::position() const {
    if (Transform* p = parent()) return Vec3(p->LocalToWorld() * Vec4(localPosition, 1.f));
    return localPosition;
}

// Undoes the parent's whole transform: under a parent at (10,0,0) with scale 2 and no rotation,
// world (14,0,0) becomes local (2,0,0). This needs a parent matrix that can be inverted, so no
// ancestor may have a zero scale.
void Transform::SetPosition(const Vec3& world) {
    if (Transform* p = parent())
        localPosition = Vec3(glm::inverse(p->LocalToWorld()) * Vec4(world, 1.f));
    else
        localPosition = world;
}

Quat Transform::rotation() const {
    if (Transform* p = parent()) return glm::normalize(p->rotation() * localRotation);
    return localRotation;
}

void Transform::SetRotation(const Quat& world) {
    // Since world is parent times local, the parent's inverse goes on the left; quaternion
    // products depend on order.
    if (Transform* p = parent())
        localRotation = glm::normalize(glm::inverse(p->rotation()) * world);
    else
        localRotation = glm::normalize(world);
}

// Multiplies axis by axis and ignores rotation, so it is not exact for a rotated child under an
// unevenly scaled parent.
Vec3 Transform::lossyScale() const {
    if (Transform* p = parent()) return p->lossyScale() * localScale;
    return localScale;
}

void Transform::LookAt(const Vec3& target, const Vec3& upHint) {
    const Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(LookRotation(dir, upHint));
}

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parent();
    return p ? p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* self = gameObject();
    GameObject* target = newParent ? newParent->gameObject() : nullptr;
    if (target == self->parent()) return;
    // The walk starts at the target itself, so an object cannot become its own parent either.
    for (GameObject* a = target; a; a = a->parent()) {
        if (a == self) {
            log::EngineError("cannot make " + self->Path() + " a child of its own descendant");
            return;
        }
    }
    // Read before the move, because all three depend on the old parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    // The object stays in its own engine; one still being built joins its new parent's.
    Engine* bound = self->engine() ? self->engine() : (target ? target->engine() : nullptr);
    if (!bound) {
        if (!target) {
            log::EngineError("cannot move " + self->Path() +
                             " to the top: neither it nor a parent is in an engine");
            return;
        }
    } else if (target && target->engine() && target->engine() != bound) {
        log::EngineError("cannot make " + self->Path() + " a child of " + target->Path() +
                         ": they are in different engines");
        return;
    }

    std::unique_ptr<GameObject> owned;
    if (GameObject* old = self->parent()) {
        owned = old->ReleaseChild(self);
    } else if (bound) {
        owned = bound->TakeRoot(self);
    }
    // Nothing was handed over, for example because the object has neither a parent nor an engine
    // and its owner is elsewhere. The tree is still unchanged here.
    if (!owned) return;
    const bool wasActive = self->activeInHierarchy();
    if (target) {
        self->parent_ = target;
        target->children_.push_back(std::move(owned));
    } else {
        self->parent_ = nullptr;
        bound->PutRoot(std::move(owned));
    }
    const bool attachNow = target ? target->attached() : true;
    // Covers a move within the engine's tree, where only the order changes. Joining or leaving
    // goes through AttachTree below.
    if (bound && self->attached() && attachNow) bound->index_.OrderChanged();
    if (worldPositionStays) {
        // The parent link is already the new one, so these setters solve for local values under
        // it.
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vec3 ps = target ? target->transform()->lossyScale() : Vec3(1);
        // A world scale of 6 under a parent scale of 2 gives 3. Where the parent's axis is 0 there
        // is no quotient, and the world value is used as it is.
        localScale = Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                          ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                          ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
    }
    // A tree the engine does not hold (one being built) has no lifecycle: moving into one
    // takes the object out of the frame, moving out of one brings it in.
    const bool nowActive =
        attachNow && self->activeSelf() && (!target || target->activeInHierarchy());
    if (!bound) return;  // a tree in no engine has no lifecycle to run
    // Deactivation runs before the attachment changes and activation after it. An object that is
    // active both before and after the move gets neither call.
    if (wasActive && !nowActive) bound->DeactivateTree(self);
    if (self->attached() != attachNow || self->engine() != bound)
        bound->AttachTree(self, attachNow);
    if (nowActive && !wasActive) bound->ActivateTree(self);
}

Transform* Transform::root() const {
    return gameObject()->root()->transform();
}
size_t Transform::childCount() const {
    return gameObject()->childCount();
}
Transform* Transform::GetChild(size_t i) const {
    GameObject* c = gameObject()->GetChild(i);
    return c ? c->transform() : nullptr;
}
Transform* Transform::Find(std::string_view path) const {
    GameObject* o = gameObject()->Find(path);
    return o ? o->transform() : nullptr;
}
int Transform::GetSiblingIndex() const {
    return gameObject()->SiblingIndex();
}
void Transform::SetAsLastSibling() {
    GameObject* self = gameObject();
    GameObject* p = self->parent();
    if (!p) return;
    // The child list holds at least this object, so back() is valid.
    if (p->children_.back().get() == self) return;
    auto owned = p->ReleaseChild(self);
    // ReleaseChild cleared the parent link. Activity and engine stay the same, so no lifecycle
    // call is needed, only a new index order.
    self->parent_ = p;
    p->children_.push_back(std::move(owned));
    if (self->attached() && self->engine_) self->engine_->index_.OrderChanged();
}

}  // namespace sh
