#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace tesk
{

// A slow pitch wobble shared by all voices: two sines (0.95 Hz and 4.2 Hz) stepped once per
// rendered stretch, so the piano never sits perfectly still in tune.
struct PitchDrift
{
    double slowPhase = 0.0; // radians
    double fastPhase = 0.0;

    void advance(int numSamples, double sampleRate) noexcept
    {
        slowPhase = wrapOnce(slowPhase + twoPi * slowHz * numSamples / sampleRate);
        fastPhase = wrapOnce(fastPhase + twoPi * fastHz * numSamples / sampleRate);
    }

    // The present offset in semitones for a depth in cents.
    double semitones(float depthCents) const noexcept
    {
        constexpr double centsPerSemitone = 100.0;
        return depthCents * (slowWeight * std::sin(slowPhase) + fastWeight * std::sin(fastPhase))
               / centsPerSemitone;
    }

    static constexpr double twoPi = juce::MathConstants<double>::twoPi;
    static constexpr double slowHz = 0.95;
    static constexpr double fastHz = 4.2;
    static constexpr double slowWeight = 0.78;
    static constexpr double fastWeight = 0.22;

private:
    static double wrapOnce(double phase) noexcept { return phase > twoPi ? phase - twoPi : phase; }
};

} // namespace tesk
