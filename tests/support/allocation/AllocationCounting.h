#pragma once

#include <atomic>

namespace tesk::test
{

// Counts the allocations made on this thread while it lives: the thread that stands for the audio
// thread. Works in the test programs that link tesk_allocation_counting.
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
