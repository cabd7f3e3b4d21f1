#include "engine/MicBuses.h"

#include "engine/FloatLanes.h"
#include "engine/RingCopy.h"
#include "engine/SampleClock.h"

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

float atLeastOne(float x) noexcept
{
    return std::max(x, 1.0f);
}

Float4 atLeastOne(Float4 x) noexcept
{
    const Float4 one{1.0f, 1.0f, 1.0f, 1.0f};
    return x < one ? one : x; // as std::max does it, lane by lane
}

// The scale for the mics' levels summed in the order of MicId: one sample or four.
template <typename Lanes> Lanes compensationFor(Lanes summedLevels) noexcept
{
    return 1.0f / atLeastOne(compensationPerLevel * summedLevels);
}
} // namespace

float MicBuses::ribbonCutoffHz(float character, float brightness) noexcept
{
    return std::clamp((1950.0f - 650.0f * character) * brightness, lowestRibbonHz, highestRibbonHz);
}

float MicBuses::levelCompensation(const PerMic<float>& levels) noexcept
{
    float sum = levels.values[0];
    for (size_t mic = 1; mic < numMics; ++mic)
        sum += levels.values[mic];
    return compensationFor(sum);
}

MicControls MicControls::from(int offset) const noexcept
{
    MicControls part = *this;
    for (auto* control :
         {&part.expression, &part.character, &part.brightness, &part.warmth, &part.presence, &part.width})
        *control += offset;
    for (auto& level : part.levels.values)
        level += offset;
    return part;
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
    reset();
}

void MicBuses::reset() noexcept
{
    ribbonLowL = ribbonLowR = ribbonWarmL = ribbonWarmR = presenceLowL = presenceLowR = 0.0f;
    std::fill(ambienceDelayL.begin(), ambienceDelayL.end(), 0.0f);
    std::fill(ambienceDelayR.begin(), ambienceDelayR.end(), 0.0f);
    jumped(false);
}

void MicBuses::jumped(bool crossfade) noexcept
{
    fadeFromL = tapDelayL;
    fadeFromR = tapDelayR;
    fadeLeft = crossfade ? crossfadeSamples : 0;
    tapsHold = 0;
}

bool MicBuses::isQuieterThan(float limit) const noexcept
{
    for (const float state : {ribbonLowL, ribbonLowR, ribbonWarmL, ribbonWarmR, presenceLowL, presenceLowR})
        if (!(std::abs(state) <= limit))
            return false;
    return allWithin(ambienceDelayL.data(), ambienceDelayL.size(), limit)
           && allWithin(ambienceDelayR.data(), ambienceDelayR.size(), limit);
}

// A tap's whole-sample delay changes only where its exact delay crosses a whole number, so it
// holds for as many samples as that crossing is away, and the sine and cosine need not be taken
// again until then; the delays are exactly those of taking them every sample. A tap moves by
// swing * |slope| samples a sample, its slope being the derivative of its LFO term (the cosine for
// the left tap, minus the sine for the right). Over the next k samples the slope changes by at
// most k LFO steps: a tap moving slowly past a whole number is not held to the pace of one at full
// swing, and a tap whose slope cannot change sign within the hold can only cross the whole number
// ahead of it.
void MicBuses::updateTaps(int length, int64_t lfoPosition) noexcept
{
    const double lfoPhase = phaseAt(lfoPosition, ambienceLfoHz, sampleRate);
    const double sine = std::sin(lfoPhase);
    const double cosine = std::cos(lfoPhase);
    tapDelayL = tapDelay(sampleRate, leftTapSeconds, sine, length);
    tapDelayR = tapDelay(sampleRate, rightTapSeconds, cosine, length);

    constexpr int longestHold = 1024;
    const double lfoStep = juce::MathConstants<double>::twoPi * ambienceLfoHz / sampleRate;
    const double slopeChange = longestHold * lfoStep;
    const double fullSwing = tapSwingSeconds * juce::MathConstants<double>::twoPi * ambienceLfoHz;
    const auto samplesHeld = [&](double delay, double slope)
    {
        const double fraction = delay - std::floor(delay);
        const bool oneWay = std::abs(slope) > slopeChange + lfoStep;
        const double margin = !oneWay ? std::min(fraction, 1.0 - fraction) : slope > 0.0 ? 1.0 - fraction : fraction;
        const double fastestStep = fullSwing * std::min(1.0, std::abs(slope) + slopeChange);
        return static_cast<int>(std::min(margin / fastestStep, double(longestHold))) - 2; // slack for rounding
    };
    const int held = std::min(samplesHeld(sampleRate * (leftTapSeconds + tapSwingSeconds * sine), cosine),
                              samplesHeld(sampleRate * (rightTapSeconds + tapSwingSeconds * cosine), -sine));
    tapsHold = std::max(held, 0);
}

void MicBuses::process(int numSamples, int64_t position, StereoIn voices, StereoIn noises,
                       const MicControls& controls, StereoOut mixOut, StereoOut presence) noexcept
{
    for (int done = 0; done < numSamples; done += passLength)
        processPass(std::min(passLength, numSamples - done), position + done, voices.from(done), noises.from(done),
                    controls.from(done), mixOut.from(done), presence.from(done));
}

// Each step runs over the whole pass before the next: the filters, whose states carry from sample
// to sample; the ambience delay, which reads what it has just written; then the mics' tones and
// their mix, which have no state and so run over whole arrays in vector registers. Per sample
// the arithmetic is that of one combined loop.
void MicBuses::processPass(int numSamples, int64_t position, StereoIn voices, StereoIn noises,
                           const MicControls& controls, StereoOut mixOut, StereoOut presence) noexcept
{
    const auto n = static_cast<size_t>(numSamples);
    filterRibbonAndPresence(n, voices, controls, presence);
    runAmbienceDelay(n, position, voices, presence);
    mix(n, voices, noises, presence, controls, mixOut);
}

// The ribbon's darkening low-pass and the close mic's presence low-pass run side by side in one
// vector, [ribbon L, ribbon R, presence L, presence R], and the ribbon's warm band in another:
// each lane does its filter's arithmetic. With character and brightness steady over the pass,
// the ribbon's coefficient is the same for every sample and is looked up once.
void MicBuses::filterRibbonAndPresence(size_t n, StereoIn voices, const MicControls& in,
                                       StereoOut presence) noexcept
{
    const auto filter = [&](auto ribbonCoeffAt)
    {
        // The states and coefficients in locals, which the stores below cannot alias.
        Float4 lows{ ribbonLowL, ribbonLowR, presenceLowL, presenceLowR };
        Float4 warms{ ribbonWarmL, ribbonWarmR, 0.0f, 0.0f };
        const float presenceStep = presenceCoeff, warmStep = warmCoeff;
        float* lowsL = ribbonLows.left.data();
        float* lowsR = ribbonLows.right.data();
        float* warmsL = ribbonWarms.left.data();
        float* warmsR = ribbonWarms.right.data();
        for (size_t i = 0; i < n; ++i)
        {
            const float vl = voices.left[i];
            const float vr = voices.right[i];
            const float ribbonCoeff = ribbonCoeffAt(i);
            const Float4 in4{ vl, vr, vl, vr };
            lows += Float4{ ribbonCoeff, ribbonCoeff, presenceStep, presenceStep } * (in4 - lows);
            warms += warmStep * (__builtin_shufflevector(lows, lows, 0, 1, 0, 1) - warms);
            lowsL[i] = lows[0];
            lowsR[i] = lows[1];
            warmsL[i] = warms[0];
            warmsR[i] = warms[1];

            // Close: the band above 2.4 kHz, lifted by the presence control.
            const Float4 band = presenceAmount * in.presence[i] * (in4 - lows);
            presence.left[i] = band[2];
            presence.right[i] = band[3];
        }
        ribbonLowL = lows[0];
        ribbonLowR = lows[1];
        presenceLowL = lows[2];
        presenceLowR = lows[3];
        ribbonWarmL = warms[0];
        ribbonWarmR = warms[1];
    };

    if (holdsOneValue(in.character, n) && holdsOneValue(in.brightness, n))
    {
        const float coeff = ribbonFilter.coefficientFor(ribbonCutoffHz(in.character[0], in.brightness[0]), sampleRate);
        filter([coeff](size_t) { return coeff; });
    }
    else
    {
        filter([&](size_t i)
               { return ribbonFilter.coefficientFor(ribbonCutoffHz(in.character[i], in.brightness[i]), sampleRate); });
    }
}

// Ambience: two slowly swinging taps of a cross-fed delay. Each sample writes its slot and reads
// the taps behind it. The taps move only now and then, so the pass goes in stretches over which
// they hold: a stretch writes all its samples, then reads all its taps, as plain copies. A tap
// reads at least one sample back and a stretch is shorter than the line less the tap delay, so
// every read finds what one sample at a time would have found.
void MicBuses::runAmbienceDelay(size_t n, int64_t position, StereoIn voices, StereoIn presence) noexcept
{
    for (size_t i = 0; i < n; ++i)
    {
        ambienceInputs.left[i] = voices.left[i] + crossFeed * ribbonLows.right[i] + crossFeed * presence.left[i];
        ambienceInputs.right[i] = voices.right[i] + crossFeed * ribbonLows.left[i] + crossFeed * presence.right[i];
    }

    const int length = ambienceLength();
    for (size_t i = 0; i < n;)
    {
        // A sample's taps swing with the LFO's phase one sample on from its own position.
        if (tapsHold > 0)
            --tapsHold;
        else
            updateTaps(length, position + static_cast<int64_t>(i) + 1);

        const bool fading = fadeLeft > 0;
        const int longestTap = fading ? std::max({tapDelayL, tapDelayR, fadeFromL, fadeFromR})
                                      : std::max(tapDelayL, tapDelayR);
        size_t stretch = std::min({n - i, static_cast<size_t>(tapsHold) + 1,
                                   static_cast<size_t>(length - longestTap - 1)});
        if (fading)
            stretch = std::min(stretch, static_cast<size_t>(fadeLeft));
        tapsHold -= static_cast<int>(stretch) - 1;

        const int count = static_cast<int>(stretch);
        copyIntoRing(ambienceInputs.left.data() + i, ambienceDelayL.data(), length, ambienceWritePos, count);
        copyIntoRing(ambienceInputs.right.data() + i, ambienceDelayR.data(), length, ambienceWritePos, count);
        copyFromRing(ambienceDelayL.data(), length, (ambienceWritePos + length - tapDelayL) % length,
                     taps.left.data() + i, count);
        copyFromRing(ambienceDelayR.data(), length, (ambienceWritePos + length - tapDelayR) % length,
                     taps.right.data() + i, count);
        if (fading)
            crossfadeTaps(i, count);
        ambienceWritePos = (ambienceWritePos + count) % length;
        i += stretch;
    }
}

// The taps of before a jump, read at their old delays, fade linearly into the new ones.
void MicBuses::crossfadeTaps(size_t from, int count) noexcept
{
    const int length = ambienceLength();
    copyFromRing(ambienceDelayL.data(), length, (ambienceWritePos + length - fadeFromL) % length,
                 fadingTaps.left.data() + from, count);
    copyFromRing(ambienceDelayR.data(), length, (ambienceWritePos + length - fadeFromR) % length,
                 fadingTaps.right.data() + from, count);
    for (int k = 0; k < count; ++k)
    {
        const auto at = from + static_cast<size_t>(k);
        const float newShare = static_cast<float>(crossfadeSamples - fadeLeft + k + 1) / float(crossfadeSamples);
        taps.left[at] = fadingTaps.left[at] + newShare * (taps.left[at] - fadingTaps.left[at]);
        taps.right[at] = fadingTaps.right[at] + newShare * (taps.right[at] - fadingTaps.right[at]);
    }
    fadeLeft -= count;
}

template <MicId mic, typename Load>
auto MicBuses::toneAt(size_t i, Load load, StereoIn voices, StereoIn presence,
                      const MicControls& in) const noexcept
{
    using Lanes = decltype(load(voices.left));
    struct
    {
        Lanes left, right;
    } tone{};

    switch (mic)
    {
    case MicId::ribbon:
    {
        // The darkened voices with the warm band added.
        const auto warm = warmthAmount * load(in.warmth + i);
        tone.left = load(ribbonLows.left.data() + i) + warm * load(ribbonWarms.left.data() + i);
        tone.right = load(ribbonLows.right.data() + i) + warm * load(ribbonWarms.right.data() + i);
        break;
    }
    case MicId::close:
        // The voices as they are with the presence band lifted.
        tone.left = load(voices.left + i) + load(presence.left + i);
        tone.right = load(voices.right + i) + load(presence.right + i);
        break;
    case MicId::ambience:
    {
        // The taps as mid and side, the side widened by width and character.
        const auto tapL = load(taps.left.data() + i);
        const auto tapR = load(taps.right.data() + i);
        const auto mid = (tapL + tapR) * 0.5f;
        const auto side =
            (tapL - tapR) * 0.5f * (load(in.width + i) + characterWidening * load(in.character + i));
        tone.left = mid + side;
        tone.right = mid - side;
        break;
    }
    }
    return tone;
}

// Every mic's tone at its level, summed in the order of MicId and scaled by the level
// compensation; the noises join after it, and expression scales the lot.
void MicBuses::mix(size_t n, StereoIn voices, StereoIn noises, StereoIn presence, const MicControls& in,
                   StereoOut mixOut) noexcept
{
    inLanesOfFour(n,
                  [&](size_t i, auto load, auto store)
                  {
                      decltype(load(voices.left)) levels{}, sumL{}, sumR{};
                      forEachMic(
                          [&](auto id)
                          {
                              constexpr auto mic = decltype(id)::value;
                              const auto level = load(in.levels[mic] + i);
                              const auto tone = toneAt<mic>(i, load, voices, presence, in);
                              if constexpr (mic == allMics.front())
                              {
                                  levels = level;
                                  sumL = level * tone.left;
                                  sumR = level * tone.right;
                              }
                              else
                              {
                                  levels = levels + level;
                                  sumL = sumL + level * tone.left;
                                  sumR = sumR + level * tone.right;
                              }
                          });
                      const auto k = compensationFor(levels);
                      const auto expression = load(in.expression + i);
                      store(mixOut.left + i, expression * (sumL * k + load(noises.left + i)));
                      store(mixOut.right + i, expression * (sumR * k + load(noises.right + i)));
                  });
}

} // namespace tesk
