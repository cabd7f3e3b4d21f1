#pragma once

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

} // namespace tesk
