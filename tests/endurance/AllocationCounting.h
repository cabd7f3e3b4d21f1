#pragma once

#include <atomic>

namespace tesk::test
{

// Counts the allocations made on this thread while it lives.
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
