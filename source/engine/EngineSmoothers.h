#pragma once

#include "common/ExactlyEqual.h"
#include "engine/EngineParams.h"
#include "engine/Microphones.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tesk
{

// The engine's smoothed controls, in the order they advance each sample.
enum SmoothedControl
{
    smoothedExpression,
    smoothedDynamics,
    smoothedCharacter,
    smoothedRibbon, // the microphone levels, one after another in the order of MicId
    smoothedClose,
    smoothedAmbience,
    smoothedReverb,
    smoothedTightness,
    smoothedHammers,
    smoothedPedal,
    smoothedPanLeft,
    smoothedPanRight,
    smoothedOutputGain,
    smoothedBrightness,
    smoothedWarmth,
    smoothedPresence,
    smoothedWidth,
    numSmoothedControls
};

constexpr double levelRampSeconds = 0.02;
constexpr double voicingRampSeconds = 0.06;

// How long each control takes to reach a new value: levels follow within 20 ms, the voicing
// values of a preset move more slowly.
struct SmoothedControlRamp
{
    SmoothedControl control;
    double seconds;
};

constexpr std::array<SmoothedControlRamp, numSmoothedControls> smoothedControlRamps{{
    {smoothedExpression, levelRampSeconds},
    {smoothedDynamics, levelRampSeconds},
    {smoothedCharacter, levelRampSeconds},
    {smoothedRibbon, levelRampSeconds},
    {smoothedClose, levelRampSeconds},
    {smoothedAmbience, levelRampSeconds},
    {smoothedReverb, levelRampSeconds},
    {smoothedTightness, levelRampSeconds},
    {smoothedHammers, levelRampSeconds},
    {smoothedPedal, levelRampSeconds},
    {smoothedPanLeft, levelRampSeconds},
    {smoothedPanRight, levelRampSeconds},
    {smoothedOutputGain, levelRampSeconds},
    {smoothedBrightness, voicingRampSeconds},
    {smoothedWarmth, voicingRampSeconds},
    {smoothedPresence, voicingRampSeconds},
    {smoothedWidth, voicingRampSeconds},
}};

// The smoother of a microphone's level.
constexpr SmoothedControl smoothedMicLevel(MicId mic) noexcept
{
    return static_cast<SmoothedControl>(smoothedRibbon + static_cast<int>(indexOf(mic)));
}

namespace detail
{
// Every control has its row, in the order of the enum, and the mic levels sit together.
constexpr bool rampsFollowTheControls() noexcept
{
    for (size_t c = 0; c < smoothedControlRamps.size(); ++c)
        if (static_cast<size_t>(smoothedControlRamps[c].control) != c ||
            !(smoothedControlRamps[c].seconds > 0.0))
            return false;
    return true;
}
} // namespace detail
static_assert(detail::rampsFollowTheControls(),
              "one ramp row per smoothed control, in the order of the enum");
static_assert(smoothedMicLevel(allMics.back()) == smoothedAmbience,
              "the mic level controls follow smoothedRibbon, one per mic");

// At or below this volume the output is silent.
constexpr float silenceDb = -59.5f;

using SmoothedTargets = std::array<float, numSmoothedControls>;

// What each smoother heads for, given one block's parameters: levels limited to their ranges,
// switched-off mics at 0, pan as equal-power gains, volume as a linear gain.
SmoothedTargets smoothedTargetsFor(const EngineParams& params) noexcept;

// True when a new target is the present one within float precision, so the ramp in progress
// goes on instead of restarting.
bool isSameTarget(float newTarget, float presentTarget) noexcept;

// Per-sample values of every smoother over one stretch of at most `capacity` samples.
template <size_t capacity> struct SmoothedRun
{
    std::array<std::array<float, capacity>, numSmoothedControls> values;
    // True where a control holds one value over all `capacity` entries: a smoother at rest leaves
    // such an array as it is, so a steady control costs nothing per block.
    std::array<bool, numSmoothedControls> steady{};

    bool isSteady(SmoothedControl control) const noexcept { return steady[static_cast<size_t>(control)]; }
    const float* operator[](SmoothedControl control) const noexcept
    {
        return values[static_cast<size_t>(control)].data();
    }
};

// The 17 linear smoothers.
class EngineSmoothers
{
public:
    // Level ramps of 20 ms and voicing ramps of 60 ms; each smoother stops at its present target,
    // the voicing ones at the given voicing (as is, not limited).
    void prepare(double sampleRate, const EngineVoicing& voicing) noexcept;

    void setTargets(const EngineParams& params) noexcept;

    // Advances every smoother numSamples steps, storing each step's value.
    template <size_t capacity> void advance(int numSamples, SmoothedRun<capacity>& run) noexcept
    {
        for (size_t c = 0; c < smoothers.size(); ++c)
        {
            auto& smoother = smoothers[c];
            if (smoother.isSmoothing())
            {
                run.steady[c] = false;
                advance(smoother, run.values[c].data(), numSamples);
            }
            else if (!run.steady[c] || !exactlyEqual(run.values[c][0], smoother.getTargetValue()))
            {
                run.values[c].fill(smoother.getTargetValue());
                run.steady[c] = true;
            }
        }
    }

    // Every smoother stands at its target, its ramp ended.
    void settle() noexcept;

    // Moves every smoother on by numSamples steps, as advance() does, storing nothing.
    void skip(int numSamples) noexcept;

    // The value a smoother will have after numSamples more steps, leaving it untouched.
    float valueAfter(SmoothedControl control, int numSamples) const noexcept;

    float current(SmoothedControl control) const noexcept
    {
        return smoothers[static_cast<size_t>(control)].getCurrentValue();
    }

    const juce::SmoothedValue<float>& operator[](SmoothedControl control) const noexcept
    {
        return smoothers[static_cast<size_t>(control)];
    }

private:
    static void advance(juce::SmoothedValue<float>& smoother, float* out, int numSamples) noexcept;

    std::array<juce::SmoothedValue<float>, numSmoothedControls> smoothers;
};

} // namespace tesk
