#include "support/allocation/AllocationCounting.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// Counts the heap allocations of one thread at a time, in the test programs that link this file
// (and only those): every operator new, plain and aligned, and every C allocation (malloc, calloc,
// realloc and the aligned ones), which JUCE and the C++ library use as well.
//
// Plain builds replace the C allocator itself, as glibc allows: the replacements forward to
// glibc's own entry points. Sanitizer builds keep their allocator (it must see every block) and
// count through the hook it calls on each allocation instead.
namespace
{
std::atomic<long> allocations{0};
thread_local bool watching = false;

void count()
{
    if (watching)
        allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// From the sanitizers' allocator interface (sanitizer/allocator_interface.h, which GCC does not
// install): the hooks run on every allocation and release the sanitizer's allocator makes.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace
{
void countedBySanitizer(const volatile void*, size_t)
{
    count();
}

void notCounted(const volatile void*) {}

const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(countedBySanitizer, notCounted) != 0;
} // namespace

#else

extern "C"
{
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size)
{
    count();
    return __libc_malloc(size);
}

void* calloc(size_t count_, size_t size)
{
    count();
    return __libc_calloc(count_, size);
}

void* realloc(void* memory, size_t size)
{
    count();
    return __libc_realloc(memory, size);
}

void free(void* memory)
{
    __libc_free(memory);
}

void* memalign(size_t alignment, size_t size)
{
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** memory, size_t alignment, size_t size)
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    count();
    *memory = __libc_memalign(alignment, size);
    return *memory != nullptr || size == 0 ? 0 : ENOMEM;
}

void* valloc(size_t size)
{
    count();
    return __libc_memalign(4096, size);
}
}

#endif

// operator new counts through malloc or the sanitizer's hook; it is replaced here for the aligned
// forms too, so that none of them goes around the count.
namespace
{
void* allocate(std::size_t size)
{
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    void* memory = nullptr;
    const auto bytes = static_cast<std::size_t>(alignment);
    if (posix_memalign(&memory, bytes < sizeof(void*) ? sizeof(void*) : bytes, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return memory;
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

namespace tesk::test
{

ScopedAllocationWatch::ScopedAllocationWatch() : before(allocations.load())
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    (void) hooksInstalled;
#endif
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
