#pragma once

#include "common/ExactlyEqual.h"
#include "engine/FloatLanes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tesk
{

// Coefficient of a one-pole low-pass at cutoffHz: the state moves this fraction of the way to
// its input each sample.
inline float onePoleCoefficient(double cutoffHz, double sampleRate) noexcept
{
    return static_cast<float>(1.0 - std::exp(-juce::MathConstants<double>::twoPi * cutoffHz / sampleRate));
}

// True when a control holds one value over all numSamples samples (at least one), so that a
// filter's coefficient can be looked up once for the stretch instead of once per sample. Compares
// four at a time without stopping early: the usual answer is yes, which takes every comparison.
inline bool holdsOneValue(const float* values, size_t numSamples) noexcept
{
    if (numSamples == 0)
        return false;
    const float first = values[0];
    const Float4 firsts{ first, first, first, first };
    Int4 differs{};
    size_t i = 0;
    for (; i + 4 <= numSamples; i += 4)
        differs |= loadFloat4(values + i) != firsts; // a NaN differs from everything, as exactlyEqual has it
    bool same = (differs[0] | differs[1] | differs[2] | differs[3]) == 0;
    for (; i < numSamples; ++i)
        same = same && exactlyEqual(values[i], first);
    return same;
}

// A one-pole coefficient that follows a smoothed cutoff: recomputed only when the cutoff moves,
// which gives the same values as recomputing every sample.
class FollowingOnePole
{
public:
    float coefficientFor(float cutoffHz, double sampleRate) noexcept
    {
        if (!exactlyEqual(cutoffHz, lastCutoff) || !exactlyEqual(sampleRate, lastRate))
        {
            lastCutoff = cutoffHz;
            lastRate = sampleRate;
            coefficient = onePoleCoefficient(cutoffHz, sampleRate);
        }
        return coefficient;
    }

private:
    float lastCutoff = -1.0f;
    double lastRate = 0.0;
    float coefficient = 0.0f;
};

} // namespace tesk
