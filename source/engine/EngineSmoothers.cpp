/*
 * Turns one block's engine parameters into targets for the linear smoothers and moves those
 * smoothers on. prepare() sets each smoother's ramp length and starts the voicing ones at the
 * given voicing. setTargets() limits every parameter to its range and retargets only the smoothers
 * whose target really changed. settle(), skip() and valueAfter() jump to the targets, step without
 * storing, or look ahead on a copy.
 */
#include "engine/EngineSmoothers.h"

#include "common/ExactlyEqual.h"
#include "engine/PanLaw.h"

#include <cmath>
#include <limits>

namespace tesk
{

namespace
{
float unit(float value) noexcept
{
    return juce::jlimit(0.0f, 1.0f, value);
}

float gainForVolume(float volumeDb) noexcept
{
    // Written as a negated comparison so that a NaN volume also gives silence; for example, -6 dB
    // gives 10^(-0.3), about 0.501.
    if (!(volumeDb > silenceDb))
        return 0.0f;
    return std::pow(10.0f, volumeDb / 20.0f);
}
} // namespace

SmoothedTargets smoothedTargetsFor(const EngineParams& params) noexcept
{
    const auto& voicing = params.voicing;
    const auto pan = equalPowerPan(params.pan);

    SmoothedTargets targets{};
    targets[smoothedExpression] = unit(params.expression);
    targets[smoothedDynamics] = unit(params.dynamics);
    targets[smoothedCharacter] = unit(params.character);
    for (const auto mic : allMics)
    {
        const auto setting = micSettingFor(params, mic);
        // A switched-off mic heads for 0 whatever its level setting.
        targets[smoothedMicLevel(mic)] = setting.on ? unit(setting.level) : 0.0f;
    }
    targets[smoothedReverb] = unit(params.reverb);
    targets[smoothedTightness] = unit(params.tightness);
    targets[smoothedHammers] = unit(params.hammers);
    targets[smoothedPedal] = unit(params.pedal);
    targets[smoothedPanLeft] = pan.left;
    targets[smoothedPanRight] = pan.right;
    targets[smoothedOutputGain] = gainForVolume(params.volumeDb);
    // prepare() starts these smoothers at the voicing unlimited, so a brightness of 4 first ramps
    // down to 3 here.
    targets[smoothedBrightness] = juce::jlimit(0.25f, 3.0f, voicing.brightness);
    targets[smoothedWarmth] = juce::jlimit(0.0f, 1.5f, voicing.warmth);
    targets[smoothedPresence] = juce::jlimit(0.0f, 1.2f, voicing.presence);
    targets[smoothedWidth] = juce::jlimit(0.3f, 2.0f, voicing.width);
    return targets;
}

bool isSameTarget(float newTarget, float presentTarget) noexcept
{
    // Infinite or NaN values go to the exact comparison, where the relative test below means
    // nothing.
    if (!(std::isfinite(newTarget) && std::isfinite(presentTarget)))
        return exactlyEqual(newTarget, presentTarget);

    const float difference = std::abs(newTarget - presentTarget);
    // The relative bound treats 1.0 and 1.0000001 as the same target; the min() bound covers
    // values near zero.
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon()
                                * std::max(std::abs(newTarget), std::abs(presentTarget));
}

void EngineSmoothers::prepare(double sampleRate, const EngineVoicing& voicing) noexcept
{
    // This indexes by the ramp row's control, which the header's static_assert keeps in enum
    // order; at 48 kHz a 20 ms ramp lasts 960 steps.
    for (const auto& ramp : smoothedControlRamps)
        smoothers[static_cast<size_t>(ramp.control)].reset(sampleRate, ramp.seconds);

    smoothers[smoothedBrightness].setCurrentAndTargetValue(voicing.brightness);
    smoothers[smoothedWarmth].setCurrentAndTargetValue(voicing.warmth);
    smoothers[smoothedPresence].setCurrentAndTargetValue(voicing.presence);
    smoothers[smoothedWidth].setCurrentAndTargetValue(voicing.width);
}

void EngineSmoothers::setTargets(const EngineParams& params) noexcept
{
    const auto targets = smoothedTargetsFor(params);
    // setTargetValue restarts the countdown, so an equal target must not be set again.
    for (size_t c = 0; c < smoothers.size(); ++c)
        if (!isSameTarget(targets[c], smoothers[c].getTargetValue()))
            smoothers[c].setTargetValue(targets[c]);
}

void EngineSmoothers::settle() noexcept
{
    for (auto& smoother : smoothers)
        smoother.setCurrentAndTargetValue(smoother.getTargetValue());
}

void EngineSmoothers::skip(int numSamples) noexcept
{
    // Stepping stops once a ramp ends, so a smoother at rest costs nothing.
    for (auto& smoother : smoothers)
        for (int i = 0; i < numSamples && smoother.isSmoothing(); ++i)
            smoother.getNextValue();
}

float EngineSmoothers::valueAfter(SmoothedControl control, int numSamples) const noexcept
{
    // The copy lets this const method step a smoother without moving the real one.
    auto copy = smoothers[static_cast<size_t>(control)];
    for (int i = 0; i < numSamples && copy.isSmoothing(); ++i)
        copy.getNextValue();
    return copy.getCurrentValue();
}

void EngineSmoothers::advance(juce::SmoothedValue<float>& smoother, float* out, int numSamples) noexcept
{
    int i = 0;
    for (; i < numSamples && smoother.isSmoothing(); ++i)
        out[i] = smoother.getNextValue();
    // With 10 steps of ramp left and 64 samples, 10 ramp values are written and the other 54 hold
    // the target.
    std::fill(out + i, out + numSamples, smoother.getTargetValue());
}

} // namespace tesk
