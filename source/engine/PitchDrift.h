#pragma once

#include "engine/SampleClock.h"

#include <cmath>
#include <cstdint>

namespace tesk
{

// A slow pitch wobble shared by all voices: two sines (0.95 Hz and 4.2 Hz), so the piano never
// sits perfectly still in tune. The engine takes it once per cell of a fixed grid of its clock
// (256 samples), at the position where the cell ends: the wobble is a function of the position
// alone, whatever the host's blocks.
struct PitchDrift
{
    // The wobble at a position, -1 … 1 (the weighted sum of the two sines).
    static double shapeAt(int64_t position, double sampleRate) noexcept
    {
        return slowWeight * std::sin(phaseAt(position, slowHz, sampleRate))
               + fastWeight * std::sin(phaseAt(position, fastHz, sampleRate));
    }

    // The offset in semitones of a wobble for a depth in cents.
    static double semitones(double shape, float depthCents) noexcept
    {
        constexpr double centsPerSemitone = 100.0;
        return depthCents * shape / centsPerSemitone;
    }

    static constexpr double slowHz = 0.95;
    static constexpr double fastHz = 4.2;
    static constexpr double slowWeight = 0.78;
    static constexpr double fastWeight = 0.22;
};

} // namespace tesk
