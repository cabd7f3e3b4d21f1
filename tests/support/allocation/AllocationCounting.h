#pragma once

#include <atomic>

namespace tesk::test
{

// Counts the heap allocations made on this thread while it lives (operator new in every form, malloc,
// calloc, realloc and the aligned C allocations): the thread that stands for the audio thread.
// Works in the test programs that link tesk_allocation_counting.
class ScopedAllocationWatch
{
public:
    ScopedAllocationWatch();
    ~ScopedAllocationWatch();
    long count() const;

private:
    long before;
};

} // namespace tesk::test
