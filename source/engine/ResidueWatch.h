#pragma once

#include <array>
#include <cstddef>

namespace tesk
{

// Tells a reverb tail still dying away from the residue that JUCE's reverb keeps circulating for
// ever once its tail has died (the rounding of JUCE_UNDENORMALISE holds its combs in a limit
// cycle: a return of up to about 2e-5, -94 dB, at the largest room, about 2e-6 at the usual ones).
// It is given the peak of the reverb's return stretch by stretch, gathers the peaks of windows of
// windowSeconds, and calls the tail stopped once the last window is below ceiling and has fallen
// by less than mostFall of the window `comparedWindows` windows before it. A real tail falls far
// faster: at the largest room by about 6 dB a second.
class ResidueWatch
{
public:
    static constexpr double windowSeconds = 0.5;
    static constexpr size_t comparedWindows = 4; // two seconds apart
    static constexpr float ceiling = 1.0e-4f;
    static constexpr float mostFall = 0.5f; // 6 dB

    void prepare(double sampleRate) noexcept
    {
        windowLength = static_cast<int>(windowSeconds * sampleRate);
        windowLength = windowLength > 0 ? windowLength : 1;
        restart();
    }

    // Forgets what it has seen: a sound started.
    void restart() noexcept
    {
        windowPeak = 0.0f;
        filled = 0;
        held = 0;
    }

    // Takes the peak of a stretch of numSamples samples; true when a window closed with it.
    bool add(float peak, int numSamples) noexcept
    {
        windowPeak = peak > windowPeak ? peak : windowPeak;
        filled += numSamples;
        if (filled < windowLength)
            return false;
        for (size_t i = peaks.size() - 1; i > 0; --i)
            peaks[i] = peaks[i - 1];
        peaks[0] = windowPeak;
        held = held < peaks.size() ? held + 1 : held;
        windowPeak = 0.0f;
        filled = 0;
        return true;
    }

    bool hasStoppedDecaying() const noexcept
    {
        return held == peaks.size() && peaks[0] <= ceiling && peaks[0] > mostFall * peaks[comparedWindows];
    }

private:
    int windowLength = 24000;
    float windowPeak = 0.0f;
    int filled = 0;
    std::array<float, comparedWindows + 1> peaks{}; // the latest window's first
    size_t held = 0;
};

} // namespace tesk
