// The engine's lists of the components it holds, one per type: finding every camera, light or
// door costs the number there are, not a walk over every object of the house.
//
// Contract:
// - Holds every component of every object reachable from the engine's roots, whether the object
//   is active or not and the component enabled or not; a component is listed under its own type
//   and under each of its bases. A tree being built outside the engine (a scene being loaded, a
//   copy being made) joins when it is attached and leaves when it is destroyed or moved into a
//   detached tree. Callers filter: `gameObject()->activeInHierarchy()` for what is shown,
//   `enabled()` or `isActiveAndEnabled()` for what runs.
// - Order is the hierarchy walk's: roots in order, each parent before its children, children in
//   order, an object's components in the order they were added. A destroyed component keeps its
//   entry until the end of the frame, as it keeps its place in the tree.
// - Adding and removing cost a constant. The first query after the hierarchy changed shape (a
//   child added under an object that is not the last in order, an object moved, a sibling
//   reordered) numbers every object once; each list is then sorted again on its own first query.
//   Appending a root or a child at the very end of the order numbers only the new tree.
// - An entry goes stale the moment its component dies or leaves; `Live` tells, and never reads a
//   dead component. Lists are tidied on a query, never while a visit (`Visiting`) is under way, so
//   a loop by position over a list stays on its entries whatever the loop's body does (entries
//   added meanwhile come at the end).
#pragma once

#include "platform/core/Component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sh {

class GameObject;

struct ComponentIndexEntry {
    Component* component = nullptr;
    Handle handle;
    uint64_t stamp = 0;  // the component's listing this entry belongs to
};

// One type's list; components point at their own type's, which chains to its bases'.
struct ComponentIndexList {
    std::vector<ComponentIndexEntry> entries;
    ComponentIndexList* base = nullptr;
    uint64_t changes = 0;                   // entries added or removed, ever
    uint64_t sortedAt = 0;                  // the numbering it was last sorted in
    std::pair<uint64_t, uint32_t> lastKey;  // the newest entry's, to notice one out of order
    size_t stale = 0;                       // entries removed since the last tidy
    bool unsorted = false;
};

class ComponentIndex {
public:
    using Entry = ComponentIndexEntry;

    // The engine's roots, which may hold holes (null) until the engine compacts them.
    explicit ComponentIndex(const std::vector<std::unique_ptr<GameObject>>& roots);
    ComponentIndex(const ComponentIndex&) = delete;
    ComponentIndex& operator=(const ComponentIndex&) = delete;

    // The engine's side: a tree attached to or detached from its hierarchy, one component added
    // to or removed from an attached object, the hierarchy reshaped.
    void AddTree(GameObject& top);
    void RemoveTree(GameObject& top);
    void Add(Component& c);
    void Remove(Component& c);
    void OrderChanged();

    // A type's entries in hierarchy order (an empty list for a type never added). Skip the
    // entries that are not Live.
    const std::vector<Entry>& Ordered(const TypeInfo& type);
    static bool Live(const Entry& e) {
        return Object::Resolve(e.handle) != nullptr && e.component->indexStamp_ == e.stamp;
    }
    // Grows whenever a component of the type (or a derived one) joins or leaves, or the
    // hierarchy is reshaped: a caller that keeps what it found can tell when to look again.
    uint64_t Changes(const TypeInfo& type) const;

    // Held while going through a list by position: lists stay where they are meanwhile.
    class Visiting {
    public:
        explicit Visiting(ComponentIndex& index) : index_(index) { ++index_.visits_; }
        ~Visiting() { --index_.visits_; }
        Visiting(const Visiting&) = delete;
        Visiting& operator=(const Visiting&) = delete;

    private:
        ComponentIndex& index_;
    };

private:
    static std::pair<uint64_t, uint32_t> KeyOf(const Component& c);
    ComponentIndexList& ListFor(const TypeInfo& type);
    bool LastInOrder(const GameObject& top) const;
    void Number(GameObject& o);
    void AddComponents(GameObject& o);
    void Renumber();
    void Tidy(ComponentIndexList& list);

    const std::vector<std::unique_ptr<GameObject>>& roots_;
    std::unordered_map<const TypeInfo*, ComponentIndexList> lists_;
    struct Recent {
        const TypeInfo* type = nullptr;
        ComponentIndexList* list = nullptr;
    };
    std::array<Recent, 64> recent_{};
    uint64_t next_ = 0;       // the last number given to an object
    uint64_t numbering_ = 1;  // which numbering the objects' numbers belong to
    uint64_t reshapes_ = 0;
    uint64_t stamps_ = 0;
    int visits_ = 0;
    bool dirty_ = false;  // the numbers no longer follow the hierarchy
};

}  // namespace sh
