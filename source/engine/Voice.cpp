#include "engine/Voice.h"

#include "engine/OnePole.h"
#include "engine/SampleReader.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace tesk
{

namespace
{
constexpr int lowestKey = 21;     // A0
constexpr double keyboardSpan = 87.0; // A0 to C8 in semitones
} // namespace

float keyPosition(int note) noexcept
{
    return static_cast<float>(std::clamp((note - lowestKey) / keyboardSpan, 0.0, 1.0));
}

void setupVoice(Voice& voice, int note, float velocity, const KeySlot& key, const NoteOnContext& context)
{
    const double v = velocity;
    const double d = context.dynamics;
    const double c = context.character;
    const double t = context.tightness;
    const double k = keyPosition(note);
    const double r = context.sampleRate;
    const double s = key.softLayer->sampleRate;
    const auto& voicing = context.voicing;

    // Higher dynamics flatten the velocity curve.
    voice.gain = static_cast<float>(0.035 + 0.965 * std::pow(v, 2.05 - 0.7 * d));

    // Equal-power cross-fade from all-soft to all-hard.
    const double blend = std::clamp((0.45 + 0.55 * d) * std::pow(v, 1.25), 0.0, 1.0);
    const double angle = blend * juce::MathConstants<double>::halfPi;
    voice.softWeight = static_cast<float>(std::cos(angle));
    voice.hardWeight = static_cast<float>(std::sin(angle));

    voice.softLayer = key.softLayer;
    voice.hardLayer = key.hardLayer;

    // Tightness skips up to 15 ms of the recorded attack at full velocity.
    constexpr double maximumSkipSeconds = 0.015;
    voice.position = s * (0.5 + 0.5 * v) * t * maximumSkipSeconds;

    // A 16 ms fade-in at most, shortened by tightness and velocity, never under four samples.
    constexpr double minimumAttackSamples = 4.0;
    const double attackSeconds = voicing.attackTime + 0.016 * (1.0 - 0.93 * t) * (1.35 - 0.75 * v);
    voice.attackLevel = 0.0f;
    voice.attackStep = static_cast<float>(1.0 / std::max(r * attackSeconds, minimumAttackSamples));

    // Release time constant 0.34 s at A0, 0.16 s at C8.
    const double releaseScale = std::clamp(static_cast<double>(voicing.decayScale), 0.6, 1.4);
    voice.releaseLevel = 1.0f;
    voice.releaseCoeff = static_cast<float>(std::exp(-1.0 / (r * (0.34 - 0.18 * k) * releaseScale)));

    // Natural decay time constant 10.5 s at A0, 3.7 s at C8, never under 0.4 s.
    constexpr double shortestDecaySeconds = 0.4;
    voice.decayLevel = 1.0f;
    voice.decayCoeff = static_cast<float>(
        std::exp(-1.0 / std::max(shortestDecaySeconds * r, r * (10.5 - 6.8 * k) * voicing.decayScale)));

    // Harder, higher and more dynamic notes are brighter; character darkens.
    constexpr double lowestCutoffHz = 240.0;
    constexpr double highestCutoffOfRate = 0.44;
    const double toneHz = (290.0 + 5200.0 * std::pow(v, 1.75) + 1800.0 * d - 750.0 * c + 950.0 * k)
                          * voicing.brightness;
    const double cutoff = toneHz < lowestCutoffHz ? lowestCutoffHz : std::min(toneHz, highestCutoffOfRate * r);
    voice.filterCoeff = onePoleCoefficient(cutoff, r);
    voice.lowL1 = voice.lowR1 = voice.lowL2 = voice.lowR2 = 0.0f;

    voice.baseRate = s / r * std::exp2((note - key.rootNote) / 12.0);
}

double Voice::endOf(const SampleBuffer& sound) noexcept
{
    return sound.numSamples - framesKeptAtEnd;
}

void Voice::render(int numSamples, const float* lift, float* sumL, float* sumR) noexcept
{
    const SampleBuffer& soft = *softLayer;
    const SampleBuffer& hard = *hardLayer;
    const double end = endOf(soft);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = readFrame(soft, position);
        const auto h = readFrame(hard, position);

        if (!advance(end))
        {
            active = false;
            return;
        }

        const float mixL = s.left * softWeight + h.left * hardWeight;
        const float mixR = s.right * softWeight + h.right * hardWeight;

        lowL1 += filterCoeff * (mixL - lowL1);
        lowR1 += filterCoeff * (mixR - lowR1);
        lowL2 += filterCoeff * (lowL1 - lowL2);
        lowR2 += filterCoeff * (lowR1 - lowR2);

        const float gainNow = level(lift[i]);
        sumL[i] += lowL2 * gainNow;
        sumR[i] += lowR2 * gainNow;
    }
}

} // namespace tesk
