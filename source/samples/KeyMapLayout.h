#pragma once

#include <algorithm>

namespace tesk
{

// The recorded roots: every minor third from A0 (21) to C8 (108), 30 in all.
constexpr int firstSampledRoot = 21;
constexpr int sampledRootSpacing = 3;
constexpr int sampledRootCount = 30;
constexpr int hammerSampleCount = 3;

// Hammer and pedal noises are not pitched to a key; they are stored as if at middle C.
constexpr int noiseRootNote = 60;

constexpr int sampledRoot(int index) noexcept
{
    return firstSampledRoot + sampledRootSpacing * index;
}

// A key's place on the keyboard: 0 at A0, 1 at C8, limited to 0..1. Higher keys ring shorter,
// brighter and more inharmonic.
constexpr double keyPosition(int note) noexcept
{
    constexpr double span = sampledRoot(sampledRootCount - 1) - firstSampledRoot; // A0 to C8
    return std::clamp((note - firstSampledRoot) / span, 0.0, 1.0);
}

} // namespace tesk
