#include "engine/MicBuses.h"

#include "engine/FloatLanes.h"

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
    for (int done = 0; done < numSamples; done += passLength)
    {
        const auto at = [done](const float* p) { return p + done; };
        const MicControls part{at(in.expression), at(in.character), at(in.ribbon),
                               at(in.close),      at(in.ambience),  at(in.brightness),
                               at(in.warmth),     at(in.presence),  at(in.width)};
        processPass(std::min(passLength, numSamples - done), voiceL + done, voiceR + done, noiseL + done,
                    noiseR + done, part, mixL + done, mixR + done, presenceL + done, presenceR + done);
    }
}

// Three loops, each doing per sample exactly what one combined loop did: the filters, whose
// states carry from sample to sample; the ambience delay, which reads what it has just written;
// and the mix, which has no state and so runs over whole arrays in vector registers.
void MicBuses::processPass(int numSamples, const float* voiceL, const float* voiceR, const float* noiseL,
                           const float* noiseR, const MicControls& in, float* mixL, float* mixR,
                           float* presenceL, float* presenceR) noexcept
{
    const auto n = static_cast<size_t>(numSamples);

    for (size_t i = 0; i < n; ++i)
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
        ribbonLowsL[i] = ribbonLowL;
        ribbonLowsR[i] = ribbonLowR;
        ribbonWarmsL[i] = ribbonWarmL;
        ribbonWarmsR[i] = ribbonWarmR;

        // Close: the band above 2.4 kHz, lifted by the presence control.
        presenceLowL += presenceCoeff * (vl - presenceLowL);
        presenceLowR += presenceCoeff * (vr - presenceLowR);
        presenceL[i] = presenceAmount * in.presence[i] * (vl - presenceLowL);
        presenceR[i] = presenceAmount * in.presence[i] * (vr - presenceLowR);
    }

    // Ambience: two slowly swinging taps of a cross-fed delay.
    const int length = ambienceLength();
    const double lfoStep = juce::MathConstants<double>::twoPi * ambienceLfoHz / sampleRate;
    for (size_t i = 0; i < n; ++i)
    {
        ambienceLfoPhase += lfoStep;
        if (ambienceLfoPhase > juce::MathConstants<double>::twoPi)
            ambienceLfoPhase -= juce::MathConstants<double>::twoPi;

        const int pos = ambienceWritePos;
        ambienceDelayL[static_cast<size_t>(pos)] =
            voiceL[i] + crossFeed * ribbonLowsR[i] + crossFeed * presenceL[i];
        ambienceDelayR[static_cast<size_t>(pos)] =
            voiceR[i] + crossFeed * ribbonLowsL[i] + crossFeed * presenceR[i];

        if (tapsHold > 0)
            --tapsHold;
        else
            updateTaps(length);
        // Every index lies below twice the length: one conditional step wraps it, without a division.
        const auto wrap = [length](int index)
        { return static_cast<size_t>(index >= length ? index - length : index); };
        tapsL[i] = ambienceDelayL[wrap(pos + length - tapDelayL)];
        tapsR[i] = ambienceDelayR[wrap(pos + length - tapDelayR)];
        ambienceWritePos = static_cast<int>(wrap(pos + 1));
    }

    for (size_t i = 0; i < n; ++i)
        compensations[i] = levelCompensation(in.ribbon[i], in.close[i], in.ambience[i]);

    // The mix of the three mics, the ambience widened as mid and side: the same steps for four
    // samples at a time in vector registers and for the last few one at a time.
    const auto mixAt = [&](size_t i, auto load, auto store)
    {
        const auto vl = load(voiceL + i);
        const auto vr = load(voiceR + i);
        const auto hiL = load(presenceL + i);
        const auto hiR = load(presenceR + i);
        const auto ribbon = load(in.ribbon + i);
        const auto close = load(in.close + i);
        const auto ambience = load(in.ambience + i);
        const auto expression = load(in.expression + i);

        const auto warm = warmthAmount * load(in.warmth + i);
        const auto ribbonL = ribbon * (load(ribbonLowsL.data() + i) + warm * load(ribbonWarmsL.data() + i));
        const auto ribbonR = ribbon * (load(ribbonLowsR.data() + i) + warm * load(ribbonWarmsR.data() + i));

        const auto closeL = close * (vl + hiL);
        const auto closeR = close * (vr + hiR);

        const auto tapL = load(tapsL.data() + i);
        const auto tapR = load(tapsR.data() + i);
        const auto mid = (tapL + tapR) * 0.5f;
        const auto side =
            (tapL - tapR) * 0.5f * (load(in.width + i) + characterWidening * load(in.character + i));
        const auto ambL = ambience * (mid + side);
        const auto ambR = ambience * (mid - side);

        const auto k = load(compensations.data() + i);
        store(mixL + i, expression * ((ribbonL + closeL + ambL) * k + load(noiseL + i)));
        store(mixR + i, expression * ((ribbonR + closeR + ambR) * k + load(noiseR + i)));
    };
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        mixAt(
            i, [](const float* p) { return loadFloat4(p); }, [](float* p, Float4 v) { storeFloat4(p, v); });
    for (; i < n; ++i)
        mixAt(
            i, [](const float* p) { return *p; }, [](float* p, float v) { *p = v; });
}

} // namespace tesk
