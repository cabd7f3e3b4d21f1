#include "engine/MicBuses.h"

#include <algorithm>
#include <cmath>

namespace tesk
{

namespace
{
constexpr double warmCutoffHz = 220.0;
constexpr double presenceCutoffHz = 2400.0;
constexpr float lowestRibbonHz = 650.0f;
constexpr float highestRibbonHz = 4200.0f;
constexpr float warmthAmount = 0.55f;
constexpr float presenceAmount = 0.65f;
constexpr float crossFeed = 0.3f; // opposite side's ribbon tone and own presence into the ambience

constexpr double ambienceSeconds = 0.065;
constexpr int shortestAmbience = 1024;
constexpr double ambienceLfoHz = 0.45;
constexpr double leftTapSeconds = 0.014;
constexpr double rightTapSeconds = 0.024;
constexpr double tapSwingSeconds = 0.0018;
constexpr float characterWidening = 0.25f;

// Above this summed level the mix is scaled down: three mics at full level are scaled by 1/2.16.
constexpr float compensationPerLevel = 0.72f;
} // namespace

float MicBuses::ribbonCutoffHz(float character, float brightness) noexcept
{
    return std::clamp((1950.0f - 650.0f * character) * brightness, lowestRibbonHz, highestRibbonHz);
}

float MicBuses::levelCompensation(float ribbon, float close, float ambience) noexcept
{
    return 1.0f / std::max(compensationPerLevel * (ribbon + close + ambience), 1.0f);
}

int MicBuses::tapDelay(double rate, double baseSeconds, double lfo, int length) noexcept
{
    const auto delay = static_cast<int>(rate * (baseSeconds + tapSwingSeconds * lfo));
    return delay < 1 ? 1 : std::min(delay, length - 2);
}

int MicBuses::ambienceLengthFor(double rate) noexcept
{
    return std::max(shortestAmbience, static_cast<int>(rate * ambienceSeconds));
}

void MicBuses::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    warmCoeff = onePoleCoefficient(warmCutoffHz, sampleRate);
    presenceCoeff = onePoleCoefficient(presenceCutoffHz, sampleRate);

    const auto length = static_cast<size_t>(ambienceLengthFor(sampleRate));
    ambienceDelayL.assign(length, 0.0f);
    ambienceDelayR.assign(length, 0.0f);
    ambienceWritePos = 0;
    ambienceLfoPhase = 0.0;
    tapsHold = 0;
    reset();
}

void MicBuses::reset() noexcept
{
    ribbonLowL = ribbonLowR = ribbonWarmL = ribbonWarmR = presenceLowL = presenceLowR = 0.0f;
    std::fill(ambienceDelayL.begin(), ambienceDelayL.end(), 0.0f);
    std::fill(ambienceDelayR.begin(), ambienceDelayR.end(), 0.0f);
}

// The taps move by at most tapSwingSeconds * sampleRate * lfoStep = 0.0051 samples a sample, so
// their whole-sample delays hold for as many samples as the nearer whole number is away, in such
// steps. Until then the sine and cosine need not be taken again; the delays are exactly those of
// taking them every sample.
void MicBuses::updateTaps(int length) noexcept
{
    const double sine = std::sin(ambienceLfoPhase);
    const double cosine = std::cos(ambienceLfoPhase);
    tapDelayL = tapDelay(sampleRate, leftTapSeconds, sine, length);
    tapDelayR = tapDelay(sampleRate, rightTapSeconds, cosine, length);

    const double largestStep = tapSwingSeconds * juce::MathConstants<double>::twoPi * ambienceLfoHz;
    const auto samplesHeld = [largestStep](double delay)
    {
        const double fraction = delay - std::floor(delay);
        const double margin = std::min(fraction, 1.0 - fraction);
        return static_cast<int>(margin / largestStep) - 2; // two steps of slack for rounding
    };
    const int held = std::min(samplesHeld(sampleRate * (leftTapSeconds + tapSwingSeconds * sine)),
                              samplesHeld(sampleRate * (rightTapSeconds + tapSwingSeconds * cosine)));
    tapsHold = std::max(held, 0);
}

void MicBuses::process(int numSamples, const float* voiceL, const float* voiceR, const float* noiseL,
                       const float* noiseR, const MicControls& in, float* mixL, float* mixR, float* presenceL,
                       float* presenceR) noexcept
{
    const int length = ambienceLength();
    const double lfoStep = juce::MathConstants<double>::twoPi * ambienceLfoHz / sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        const float vl = voiceL[i];
        const float vr = voiceR[i];

        // Ribbon: a darkened copy with a 220 Hz body.
        const float ribbonCoeff =
            ribbonFilter.coefficientFor(ribbonCutoffHz(in.character[i], in.brightness[i]), sampleRate);
        ribbonLowL += ribbonCoeff * (vl - ribbonLowL);
        ribbonLowR += ribbonCoeff * (vr - ribbonLowR);
        ribbonWarmL += warmCoeff * (ribbonLowL - ribbonWarmL);
        ribbonWarmR += warmCoeff * (ribbonLowR - ribbonWarmR);
        const float warm = warmthAmount * in.warmth[i];
        const float ribbonL = in.ribbon[i] * (ribbonLowL + warm * ribbonWarmL);
        const float ribbonR = in.ribbon[i] * (ribbonLowR + warm * ribbonWarmR);

        // Close: the direct sound with the band above 2.4 kHz lifted.
        presenceLowL += presenceCoeff * (vl - presenceLowL);
        presenceLowR += presenceCoeff * (vr - presenceLowR);
        const float hiL = presenceAmount * in.presence[i] * (vl - presenceLowL);
        const float hiR = presenceAmount * in.presence[i] * (vr - presenceLowR);
        const float closeL = in.close[i] * (vl + hiL);
        const float closeR = in.close[i] * (vr + hiR);

        // Ambience: two slowly swinging taps of a cross-fed delay, widened as mid and side.
        ambienceLfoPhase += lfoStep;
        if (ambienceLfoPhase > juce::MathConstants<double>::twoPi)
            ambienceLfoPhase -= juce::MathConstants<double>::twoPi;

        const int pos = ambienceWritePos;
        ambienceDelayL[static_cast<size_t>(pos)] = vl + crossFeed * ribbonLowR + crossFeed * hiL;
        ambienceDelayR[static_cast<size_t>(pos)] = vr + crossFeed * ribbonLowL + crossFeed * hiR;

        if (tapsHold > 0)
            --tapsHold;
        else
            updateTaps(length);
        const int delayL = tapDelayL;
        const int delayR = tapDelayR;
        // Every index lies below twice the length: one conditional step wraps it, without a division.
        const auto wrap = [length](int index)
        { return static_cast<size_t>(index >= length ? index - length : index); };
        const float tapL = ambienceDelayL[wrap(pos + length - delayL)];
        const float tapR = ambienceDelayR[wrap(pos + length - delayR)];
        ambienceWritePos = static_cast<int>(wrap(pos + 1));

        const float mid = (tapL + tapR) * 0.5f;
        const float side = (tapL - tapR) * 0.5f * (in.width[i] + characterWidening * in.character[i]);
        const float ambL = in.ambience[i] * (mid + side);
        const float ambR = in.ambience[i] * (mid - side);

        const float k = levelCompensation(in.ribbon[i], in.close[i], in.ambience[i]);
        mixL[i] = in.expression[i] * ((ribbonL + closeL + ambL) * k + noiseL[i]);
        mixR[i] = in.expression[i] * ((ribbonR + closeR + ambR) * k + noiseR[i]);
        presenceL[i] = hiL;
        presenceR[i] = hiR;
    }
}

} // namespace tesk
