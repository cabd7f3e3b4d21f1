#pragma once

// Level and difference measures for checks on audio. A NaN or an infinity anywhere makes the
// measure NaN, and every comparison with NaN is false: "at most", "at least" and "exactly zero"
// checks all fail on a poisoned signal. (std::max and JUCE's vector minimum and maximum step over
// NaN, so they cannot be used for this; an infinity would pass any "at least" check.)

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace tesk::test
{

constexpr float notFinite = std::numeric_limits<float>::quiet_NaN();

// The largest magnitude among count samples, or NaN when any of them is not finite.
inline float peakOf(const float* samples, size_t count)
{
    float peak = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        if (!std::isfinite(samples[i]))
            return notFinite;
        peak = std::max(peak, std::abs(samples[i]));
    }
    return peak;
}

// The peak of samples [from, to) of x, the end clipped to its size.
inline float peakOf(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, x.size());
    return from < to ? peakOf(x.data() + from, to - from) : 0.0f;
}

// The peak of numSamples samples from start in one channel, or in all channels when channel < 0.
inline float peakOf(const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        if (channel >= 0 && c != channel)
            continue;
        const float channelPeak = peakOf(buffer.getReadPointer(c, start), size_t(numSamples));
        if (std::isnan(channelPeak))
            return notFinite;
        peak = std::max(peak, channelPeak);
    }
    return peak;
}

// The peak of every channel's whole length.
inline float peakOf(const juce::AudioBuffer<float>& buffer)
{
    return peakOf(buffer, -1, 0, buffer.getNumSamples());
}

inline bool allFinite(const float* samples, size_t count)
{
    return !std::isnan(peakOf(samples, count));
}

inline bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    return !std::isnan(peakOf(buffer));
}

// The largest difference between a[i] and b[i] over their common length, or NaN when any value
// of either is not finite (two NaNs, or two equal infinities, are no match).
inline float largestDifference(const float* a, const float* b, size_t count)
{
    float largest = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        if (!std::isfinite(a[i]) || !std::isfinite(b[i]))
            return notFinite;
        largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

inline float largestDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    const size_t to = std::min(a.size(), b.size());
    return from < to ? largestDifference(a.data() + from, b.data() + from, to - from) : 0.0f;
}

} // namespace tesk::test
