#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tesk
{

// Four floats worked on at once through the compiler's generic vector types, which GCC and Clang
// map to SSE on x86-64 and NEON on arm64 with the default target and no intrinsics.
using Float4 = float __attribute__((vector_size(16)));
using Float2 = float __attribute__((vector_size(8)));
using Double2 = double __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
using Int2 = int32_t __attribute__((vector_size(8)));

inline Float4 loadFloat4(const float* source) noexcept
{
    Float4 v;
    std::memcpy(&v, source, sizeof v);
    return v;
}

inline void storeFloat4(float* destination, Float4 v) noexcept
{
    std::memcpy(destination, &v, sizeof v);
}

inline void storeInt4(int32_t* destination, Int4 v) noexcept
{
    std::memcpy(destination, &v, sizeof v);
}

// Each lane of a where mask (a comparison's result: all bits set or clear) is set, else of b.
inline Float4 select(Int4 mask, Float4 a, Float4 b) noexcept
{
    return (Float4)((mask & (Int4)a) | (~mask & (Int4)b));
}

// Runs body(i, load, store) over samples 0..n-1: four at a time in vector registers and the last
// few one at a time, with the same steps either way. load and store take a pointer to sample i.
template <typename Body> void inLanesOfFour(size_t n, Body&& body) noexcept
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        body(
            i, [](const float* p) { return loadFloat4(p); }, [](float* p, Float4 v) { storeFloat4(p, v); });
    for (; i < n; ++i)
        body(
            i, [](const float* p) { return *p; }, [](float* p, float v) { *p = v; });
}

// True when every one of n values is within ±limit (a value that is not a number is not). Four at
// a time, without stopping early: the scan is short and its usual answer needs every comparison.
inline bool allWithin(const float* values, size_t n, float limit) noexcept
{
    const Float4 limits{limit, limit, limit, limit};
    const Int4 magnitudeBits{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    Int4 within = ~Int4{};
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        within &= (Float4)((Int4)loadFloat4(values + i) & magnitudeBits) <= limits;
    bool all = (within[0] & within[1] & within[2] & within[3]) != 0;
    for (; i < n; ++i)
        all = all && (values[i] <= limit && values[i] >= -limit);
    return all;
}

// Turns four rows of four into four columns: a, b, c, d become the first, second, third and
// fourth elements of each.
inline void transpose(Float4& a, Float4& b, Float4& c, Float4& d) noexcept
{
    const Float4 ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Float4 ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Float4 cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Float4 cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7);
}

} // namespace tesk
