#pragma once

#include <cstdint>

// Counts the heap allocations made on the calling thread between start() and stop(): the
// benchmarks that promise an allocation-free frame check it with this. The count comes from
// a replaced global operator new (allocation_counter.cpp), which costs one thread-local test
// per allocation when nothing is being counted.
namespace bench {

class AllocationCount
{
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // Allocations on this thread since this object was made (while it counts).
    uint64_t count() const;
    void pause();
    void resume();

private:
    uint64_t m_before = 0;
    uint64_t m_paused = 0;
    bool m_counting = true;
};

} // namespace bench
