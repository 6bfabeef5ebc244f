// Counts heap allocations made while one of these is alive; the store's reads must make none.
#pragma once

namespace sh::test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    int Count() const;
};

}  // namespace sh::test
