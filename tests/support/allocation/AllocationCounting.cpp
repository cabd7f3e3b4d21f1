#include "support/allocation/AllocationCounting.h"

#include <cstdlib>
#include <new>

// Replaces the global operator new of the test programs that link it (and only those), so that a
// test can tell whether the code it watches allocated at all.
namespace
{
std::atomic<long> allocations{0};
thread_local bool watching = false;

void* allocate(std::size_t size)
{
    if (watching)
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace tesk::test
{

ScopedAllocationWatch::ScopedAllocationWatch() : before(allocations.load())
{
    watching = true;
}

ScopedAllocationWatch::~ScopedAllocationWatch()
{
    watching = false;
}

long ScopedAllocationWatch::count() const
{
    return allocations.load() - before;
}

} // namespace tesk::test
