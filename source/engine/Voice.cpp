/*
 * Starts a voice from a key's strike and plays it in the plain reference form. setupVoice turns
 * the strike and the key's position into the voice's layers, envelope coefficients, filter and
 * base pitch, and must run before render. render reads both layers at the shared position,
 * advances the envelopes, filters the mix and adds it into the sums.
 */
#include "engine/Voice.h"

#include "engine/SampleReader.h"

#include <algorithm>
#include <cmath>

namespace tesk
{

NoteStrike setupVoice(Voice& voice, int note, float velocity, const KeySlot& key,
                      const NoteOnContext& context)
{
    using namespace tuning;

    const auto strike = strikeNote(note, velocity, key, context);
    // k is the key's position, which shortens both the release and the natural decay towards the
    // top of the keyboard.
    const double k = strike.keyPosition;
    const double r = context.sampleRate;
    const auto& voicing = context.voicing;

    voice.gain = strike.gain;
    voice.softWeight = strike.softWeight;
    voice.hardWeight = strike.hardWeight;
    voice.softLayer = key.layers[static_cast<size_t>(strike.softerLayer)];
    voice.hardLayer = key.layers[static_cast<size_t>(strike.louderLayer)];
    voice.position = strike.startFrame;
    voice.startPosition = strike.startFrame;
    voice.strikeVelocity = strike.velocity;
    voice.attackLevel = 0.0f;
    voice.attackStep = strike.attackStep;

    const double releaseScale =
        std::clamp(static_cast<double>(voicing.decayScale), release::lowestScale, release::highestScale);
    voice.releaseLevel = 1.0f;
    // A coefficient of exp(-1/N) makes the level fall by a factor of e every N samples. Here N is
    // the scaled release time in samples: for example 1 s at 48000 Hz gives exp(-1/48000).
    voice.releaseCoeff = static_cast<float>(
        std::exp(-1.0 / (r * (release::secondsAtA0 - release::shorteningToC8 * k) * releaseScale)));

    voice.decayLevel = 1.0f;
    voice.decayCoeff = static_cast<float>(
        std::exp(-1.0 / std::max(decay::shortestSeconds * r,
                                 r * (decay::secondsAtA0 - decay::shorteningToC8 * k) * voicing.decayScale)));

    voice.filterCoeff = strike.filterCoeff;
    // The filter state is cleared so that the last note's tone does not carry into this one.
    voice.lowL1 = voice.lowR1 = voice.lowL2 = voice.lowR2 = 0.0f;

    // Layer rate over output rate, times the equal-tempered ratio. For example, a 44100 Hz layer
    // played at 48000 Hz, 7 semitones above its root, gives 0.91875 × 1.4983 ≈ 1.3766 frames per
    // sample.
    voice.baseRate = key.softLayer()->sampleRate / r * std::exp2((note - key.rootNote) / 12.0);
    return strike;
}

double Voice::endOf(const SampleBuffer& sound) noexcept
{
    return sound.length() - framesKeptAtEnd;
}

void Voice::render(int numSamples, const float* lift, float* sumL, float* sumR) noexcept
{
    const SampleBuffer& soft = *softLayer;
    const SampleBuffer& hard = *hardLayer;
    const double end = endOf(soft);

    for (int i = 0; i < numSamples; ++i)
    {
        // The frames are read before advancing. If advance then ends the voice, this sample is
        // dropped unplayed.
        const auto s = readFrame(soft, position);
        const auto h = readFrame(hard, position);

        if (!advance(end))
        {
            active = false;
            return;
        }

        const float mixL = s.left * softWeight + h.left * hardWeight;
        const float mixR = s.right * softWeight + h.right * hardWeight;

        // Two one-pole stages share one coefficient. The second stage smooths the first stage's
        // output.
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
