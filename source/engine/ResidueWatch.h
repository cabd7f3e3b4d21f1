#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tesk
{

// Tells a reverb tail still dying away from the residue that JUCE's reverb keeps circulating for
// ever once its tail has died (the rounding of JUCE_UNDENORMALISE holds its combs in a limit
// cycle: a return of up to about 2e-5, -94 dB, at the largest room, about 2e-6 at the usual ones).
// It watches windows of windowSeconds that lie on a fixed grid of the engine's clock, so that its
// verdicts fall on the same samples however a host cuts its blocks: the peak of the reverb's
// return over each window, and whether anything sounded in it. It calls the tail stopped once
// `comparedWindows` + 1 windows in a row have sounded nothing and the last one's peak is below
// ceiling and has fallen by less than mostFall from the one `comparedWindows` windows before it. A
// real tail falls far faster: at the largest room by about 6 dB a second.
class ResidueWatch
{
public:
    static constexpr double windowSeconds = 0.5;
    static constexpr size_t comparedWindows = 4; // two seconds apart
    static constexpr float ceiling = 1.0e-4f;
    static constexpr float mostFall = 0.5f; // 6 dB

    void prepare(double sampleRate) noexcept
    {
        const auto samples = static_cast<int>(windowSeconds * sampleRate);
        windowLength = samples > 0 ? samples : 1;
        restart();
    }

    // Forgets every window: the tails start over (they were cleared, or a voice sounds).
    void restart() noexcept
    {
        windowPeak = 0.0f;
        sounded = false;
        held = 0;
    }

    // Samples from `position` to the end of its window.
    int samplesToWindowEnd(int64_t position) const noexcept
    {
        const auto into = static_cast<int>(((position % windowLength) + windowLength) % windowLength);
        return windowLength - into;
    }

    // Before each stretch the engine renders: whether a voice or a noise sounds. Voices start only
    // between stretches, so every one is seen.
    void noteSounding(bool sounding) noexcept { sounded = sounded || sounding; }
    // After each stretch: the peak of the reverb's return over it.
    void notePeak(float peak) noexcept { windowPeak = peak > windowPeak ? peak : windowPeak; }

    // At the end of a window: takes it in. A window in which anything sounded starts the count over.
    void closeWindow() noexcept
    {
        if (sounded)
            held = 0;
        else
        {
            for (size_t i = peaks.size() - 1; i > 0; --i)
                peaks[i] = peaks[i - 1];
            peaks[0] = windowPeak;
            held = held < peaks.size() ? held + 1 : held;
        }
        windowPeak = 0.0f;
        sounded = false;
    }

    // True after a window's end when only the residue is left.
    bool hasStoppedDecaying() const noexcept
    {
        return held == peaks.size() && peaks[0] <= ceiling && peaks[0] > mostFall * peaks[comparedWindows];
    }

    // True after a window's end in which nothing sounded.
    bool lastWindowWasQuiet() const noexcept { return held > 0; }

private:
    int windowLength = 24000;
    float windowPeak = 0.0f;
    bool sounded = false;
    std::array<float, comparedWindows + 1> peaks{}; // the latest window's first
    size_t held = 0;                                 // windows in a row that sounded nothing
};

} // namespace tesk
