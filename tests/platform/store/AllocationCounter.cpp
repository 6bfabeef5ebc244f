// Replaces the global operator new for this test executable; kept in its own file so the
// compiler never sees a new-expression next to these definitions.
#include "platform/store/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gArmed{false};
std::atomic<int> gCount{0};
}  // namespace

void* operator new(std::size_t size) {
    if (gArmed.load(std::memory_order_relaxed)) gCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace sh::test {

AllocationCounter::AllocationCounter() {
    gCount = 0;
    gArmed = true;
}
AllocationCounter::~AllocationCounter() {
    gArmed = false;
}
int AllocationCounter::Count() const {
    return gCount.load();
}

}  // namespace sh::test
