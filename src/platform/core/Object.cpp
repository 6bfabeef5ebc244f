#include "platform/core/Object.h"

namespace sh {

namespace {
struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
// One table for the process: objects are made and destroyed on the main thread only.
struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
    std::vector<uint32_t> freeList;
};
// Never destroyed: an engine kept in a static (a fuzz target's, say) may be made before the
// table's first use and so be destroyed after it, and its objects still unregister then.
Table& Slots() {
    static Table* table = new Table;
    return *table;
}

Handle Register(Object* o) {
    Table& t = Slots();
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[index].ptr = o;
    return Handle{index, t.slots[index].generation};
}
}  // namespace

Object::Object() : handle_(Register(this)) {}
Object::Object(const Object&) : handle_(Register(this)) {}

Object::~Object() {
    Table& t = Slots();
    Slot& s = t.slots[handle_.index];
    s.ptr = nullptr;
    // A handle {5, 1} stops matching here: slot 5 moves to generation 2, which the next object
    // placed there gets.
    ++s.generation;
    t.freeList.push_back(handle_.index);
}

Object* Object::Resolve(Handle h) {
    if (h.index == 0) return nullptr;
    Table& t = Slots();
    if (h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.ptr : nullptr;
}

}  // namespace sh
