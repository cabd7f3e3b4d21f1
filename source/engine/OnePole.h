#pragma once

#include "common/ExactlyEqual.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tesk
{

// Coefficient of a one-pole low-pass at cutoffHz: the state moves this fraction of the way to
// its input each sample.
inline float onePoleCoefficient(double cutoffHz, double sampleRate) noexcept
{
    return static_cast<float>(1.0 - std::exp(-juce::MathConstants<double>::twoPi * cutoffHz / sampleRate));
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
