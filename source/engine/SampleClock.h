#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

namespace tesk
{

// The engine's modulations (the pitch drift, the ambience taps' swing) are functions of a sample
// position, not phases carried from sample to sample: a render that starts at position P has, from
// its first sample, bit for bit the phases of a render that reached P from 0.

// The phase in radians, in [0, 2π), at `position` of a sine of `hz` that is at phase 0 at position 0.
inline double phaseAt(int64_t position, double hz, double sampleRate) noexcept
{
    const double cycles = static_cast<double>(position) * hz / sampleRate;
    return juce::MathConstants<double>::twoPi * (cycles - std::floor(cycles));
}

} // namespace tesk
