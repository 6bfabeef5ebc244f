// The per-type lists of the engine's components, numbered and sorted lazily (see the header).
#include "platform/core/ComponentIndex.h"

#include "platform/core/GameObject.h"

#include <algorithm>

namespace sh {

std::pair<uint64_t, uint32_t> ComponentIndex::KeyOf(const Component& c) {
    return {c.gameObject()->indexOrder_, c.indexSerial_};
}

ComponentIndex::ComponentIndex(const std::vector<std::unique_ptr<GameObject>>& roots)
    : roots_(roots) {}

ComponentIndexList& ComponentIndex::ListFor(const TypeInfo& type) {
    // Every object made asks for two lists (its transform's and its component's): a table of the
    // recent ones spares most of the map's look-ups.
    Recent& recent = recent_[(reinterpret_cast<uintptr_t>(&type) >> 4) % recent_.size()];
    if (recent.type == &type) return *recent.list;
    auto it = lists_.find(&type);
    ComponentIndexList* list = it != lists_.end() ? &it->second : nullptr;
    if (!list) {
        list = &lists_[&type];
        // A list made now is empty, so it is sorted in any numbering.
        list->sortedAt = numbering_;
        if (type.base) list->base = &ListFor(*type.base);
    }
    recent = {&type, list};
    return *list;
}

bool ComponentIndex::LastInOrder(const GameObject& top) const {
    const GameObject* o = &top;
    for (; o->parent_; o = o->parent_)
        if (o->parent_->children_.empty() || o->parent_->children_.back().get() != o) return false;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        if (*it) return it->get() == o;
    return false;
}

void ComponentIndex::Number(GameObject& o) {
    o.indexOrder_ = ++next_;
    for (const auto& child : o.children_) Number(*child);
}

void ComponentIndex::Renumber() {
    next_ = 0;
    ++numbering_;
    for (const auto& root : roots_)
        if (root) Number(*root);
    dirty_ = false;
}

void ComponentIndex::AddTree(GameObject& top) {
    // A tree that lands at the very end of the order (a scene's roots, a copy made at the top)
    // takes the next numbers; anywhere else it shifts what follows, so everything is numbered
    // again when next asked.
    if (!dirty_ && LastInOrder(top))
        Number(top);
    else
        OrderChanged();
    AddComponents(top);
}

void ComponentIndex::AddComponents(GameObject& o) {
    for (const auto& c : o.components_) Add(*c);
    for (const auto& child : o.children_) AddComponents(*child);
}

void ComponentIndex::RemoveTree(GameObject& top) {
    for (const auto& c : top.components_) Remove(*c);
    for (const auto& child : top.children_) RemoveTree(*child);
}

void ComponentIndex::Add(Component& c) {
    if (c.indexStamp_ != 0 || !c.gameObject()) return;
    c.indexStamp_ = ++stamps_;
    ComponentIndexList& own = ListFor(c.Type());
    c.indexList_ = &own;
    const auto key = KeyOf(c);
    for (ComponentIndexList* list = &own; list; list = list->base) {
        if (!list->entries.empty() && key < list->lastKey) list->unsorted = true;
        list->lastKey = key;
        list->entries.push_back({&c, c.GetHandle(), c.indexStamp_});
        ++list->changes;
    }
}

void ComponentIndex::Remove(Component& c) {
    if (c.indexStamp_ == 0) return;
    c.indexStamp_ = 0;
    for (ComponentIndexList* list = c.indexList_; list; list = list->base) {
        ++list->stale;
        ++list->changes;
    }
    c.indexList_ = nullptr;
}

void ComponentIndex::OrderChanged() {
    dirty_ = true;
    ++reshapes_;
}

void ComponentIndex::Tidy(ComponentIndexList& list) {
    std::erase_if(list.entries, [](const Entry& e) { return !Live(e); });
    const auto before = [](const Entry& a, const Entry& b) {
        return KeyOf(*a.component) < KeyOf(*b.component);
    };
    if ((list.unsorted || list.sortedAt != numbering_) &&
        !std::is_sorted(list.entries.begin(), list.entries.end(), before))
        std::sort(list.entries.begin(), list.entries.end(), before);
    list.sortedAt = numbering_;
    list.unsorted = false;
    list.stale = 0;
    list.lastKey = list.entries.empty() ? std::pair<uint64_t, uint32_t>{}
                                        : KeyOf(*list.entries.back().component);
}

const std::vector<ComponentIndex::Entry>& ComponentIndex::Ordered(const TypeInfo& type) {
    static const std::vector<Entry> none;
    auto it = lists_.find(&type);
    if (it == lists_.end()) return none;
    ComponentIndexList& list = it->second;
    if (visits_ > 0) return list.entries;
    if (dirty_) Renumber();
    if (list.stale > 0 || list.unsorted || list.sortedAt != numbering_) Tidy(list);
    return list.entries;
}

uint64_t ComponentIndex::Changes(const TypeInfo& type) const {
    auto it = lists_.find(&type);
    return reshapes_ + (it == lists_.end() ? 0 : it->second.changes);
}

}  // namespace sh
