#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

namespace tesk
{

// The left and right channels of one stretch of audio; its length travels beside it. Where a
// function says so, `right` may be null (a one-channel output).
template <typename Sample> struct StereoSpan
{
    Sample* left = nullptr;
    Sample* right = nullptr;

    constexpr StereoSpan() noexcept = default;
    constexpr StereoSpan(Sample* l, Sample* r) noexcept : left(l), right(r) {}

    // A writable span reads as a read-only one.
    template <typename Other, typename = std::enable_if_t<std::is_same_v<const Other, Sample>>>
    constexpr StereoSpan(const StereoSpan<Other>& other) noexcept : left(other.left), right(other.right)
    {
    }

    // The same channels from `offset` samples on; a missing right channel stays missing.
    constexpr StereoSpan from(int offset) const noexcept
    {
        return {left + offset, right != nullptr ? right + offset : nullptr};
    }
};

using StereoIn = StereoSpan<const float>;
using StereoOut = StereoSpan<float>;

// Two channels of fixed-size work storage.
template <size_t capacity> struct StereoArrays
{
    std::array<float, capacity> left{}, right{};

    StereoOut span() noexcept { return {left.data(), right.data()}; }
    StereoIn span() const noexcept { return {left.data(), right.data()}; }
};

} // namespace tesk
