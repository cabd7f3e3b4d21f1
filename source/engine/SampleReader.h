#pragma once

#include "samples/SampleBuffer.h"

namespace tesk
{

// Players stop this many frames before the end of a sound, where the interpolator runs out of data.
constexpr int framesKeptAtEnd = 4;

// Four-point third-order Hermite (Catmull-Rom) interpolation between x0 and x1, f in 0..1. T is
// float, or a vector of floats that interpolates several reads at once with the same arithmetic.
template <typename T> inline T hermiteOf(T xm1, T x0, T x1, T x2, T f) noexcept
{
    const T c1 = 0.5f * (x1 - xm1);
    const T c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const T c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * f + c2) * f + c1) * f + x0;
}

inline float hermite(float xm1, float x0, float x1, float x2, float f) noexcept
{
    return hermiteOf(xm1, x0, x1, x2, f);
}

// Both channels of a sound read at one position.
struct StereoFrame
{
    float left = 0.0f;
    float right = 0.0f;
};

// A stretch of a sound's frames gathered elsewhere (a streamed sound's held and streamed frames):
// frames first .. first + count - 1 of a sound `length` frames long.
struct FrameWindow
{
    const int16_t* left = nullptr;
    const int16_t* right = nullptr;
    int32_t first = 0;
    int32_t count = 0;
    int32_t length = 0;
    float gain = 1.0f;
};

// Both channels at one fractional frame position of a window. Reads before the start, within the
// last three frames of the sound, in a sound too short to interpolate or where the window holds
// no frames give silence, so a voice running off its sample never reads outside the data.
inline StereoFrame readFrame(const FrameWindow& window, double position) noexcept
{
    constexpr int minimumFrames = 5;   // four taps plus the frame being passed
    constexpr int framesAfterTap = 3;  // x1 and x2 must lie inside the data

    if (position < 0.0 || window.length < minimumFrames)
        return {};

    const auto i = static_cast<int>(position);
    if (i >= window.length - framesAfterTap)
        return {};

    const auto f = static_cast<float>(position - i);
    const int before = (i > 0 ? i - 1 : 0) - window.first;
    const int at = i - window.first;
    if (before < 0 || at + 2 >= window.count)
        return {};
    const auto* l = window.left;
    const auto* r = window.right;
    return { hermite(l[before], l[at], l[at + 1], l[at + 2], f) * window.gain,
             hermite(r[before], r[at], r[at + 1], r[at + 2], f) * window.gain };
}

// The frames held in memory of a buffer, as a window: for a sound held whole, all of it.
inline FrameWindow heldFrames(const SampleBuffer& buffer) noexcept
{
    return { buffer.left.data(), buffer.right.data(), 0, buffer.numSamples, buffer.numSamples, buffer.gain };
}

inline StereoFrame readFrame(const SampleBuffer& buffer, double position) noexcept
{
    return readFrame(heldFrames(buffer), position);
}

// One channel (0 left, 1 right) at a fractional frame position.
inline float readInterpolated(const SampleBuffer& buffer, int channel, double position) noexcept
{
    const auto frame = readFrame(buffer, position);
    return channel == 0 ? frame.left : frame.right;
}

} // namespace tesk
