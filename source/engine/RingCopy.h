#pragma once

#include <algorithm>

namespace tesk
{

// Copies count samples out of a ring buffer of `length` samples, starting at ring position `from`
// and wrapping at the end: at most two plain copies.
inline void copyFromRing(const float* ring, int length, int from, float* to, int count) noexcept
{
    const int first = std::min(count, length - from);
    std::copy_n(ring + from, first, to);
    std::copy_n(ring, count - first, to + first);
}

// Copies count samples into a ring buffer of `length` samples, starting at ring position `to`.
inline void copyIntoRing(const float* from, float* ring, int length, int to, int count) noexcept
{
    const int first = std::min(count, length - to);
    std::copy_n(from, first, ring + to);
    std::copy_n(from + first, count - first, ring);
}

} // namespace tesk
