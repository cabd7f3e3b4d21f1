#include "engine/PianoEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tesk
{

namespace
{
constexpr float silentVelocity = 0.0001f; // a note-on this soft is a note-off
constexpr float softestVelocity = 0.02f;
constexpr float softPedalFactor = 0.62f;
constexpr double repeatFadeSeconds = 0.014;
constexpr double shortestRepeatFade = 32.0; // samples
constexpr float catchableRelease = 0.15f;    // the sustain pedal still catches a release above this level
constexpr float keyReleaseNoiseGain = 0.065f;
constexpr double keyReleaseNoiseRate = 1.12;
constexpr float pedalDownNoiseGain = 0.28f;
constexpr float pedalUpNoiseGain = 0.22f;
constexpr float maximumBendSemitones = 12.0f;

bool isMidiNote(int note) noexcept
{
    return note >= 0 && note <= 127;
}

// Hammer and key-release noises come from the bass side on the left and the treble on the right.
float noisePan(float keyPos) noexcept
{
    return 0.6f * keyPos - 0.3f;
}
} // namespace

void PianoEngine::noteOn(int note, float velocity)
{
    if (!isMidiNote(note))
        return;

    if (!(velocity > silentVelocity)) // a velocity that is not a number is silence too
    {
        noteOff(note);
        return;
    }

    const auto& key = keySlots[static_cast<size_t>(note)];
    if (key.softLayer == nullptr || key.hardLayer == nullptr)
        return;

    // A re-struck key damps its earlier sound quickly instead of cutting it.
    const auto fadeStep = static_cast<float>(1.0 / std::max(repeatFadeSeconds * sampleRate, shortestRepeatFade));
    for (auto& voice : voices)
    {
        if (voice.active && voice.note == note)
        {
            voice.keyDown = false;
            voice.quickFade = true;
            voice.fadeStep = fadeStep;
        }
    }

    auto& voice = voices[static_cast<size_t>(chooseVoice(voices))];
    voice.active = true;
    voice.keyDown = true;
    voice.sustained = sustainDown;
    voice.sostenutoHeld = false;
    voice.releasing = false;
    voice.quickFade = false;
    voice.fadeLevel = 1.0f;
    voice.note = note;
    voice.serial = ++noteCounter;

    float v = juce::jlimit(softestVelocity, 1.0f, velocity);
    if (softPedalDown)
        v *= softPedalFactor;

    const NoteOnContext context{ sampleRate, smoothers.current(smoothedDynamics),
                                 smoothers.current(smoothedCharacter), smoothers.current(smoothedTightness), voicing };
    setupVoice(voice, note, v, key, context);

    const float k = keyPosition(note);
    const float hammerGain = (0.3f + 0.7f * (1.0f - 0.4f * k)) * (0.06f + 0.44f * std::pow(v, 1.3f));
    startHammerNoise(hammerGain, noisePan(k), 0.8 + 0.35 * k + 0.12 * v);

    publishKeyStates();
}

void PianoEngine::noteOff(int note)
{
    if (!isMidiNote(note))
        return;

    bool lifted = false;
    for (auto& voice : voices)
    {
        if (!voice.active || voice.note != note || !voice.keyDown)
            continue;

        voice.keyDown = false;
        if (sustainDown || voice.sostenutoHeld)
        {
            voice.sustained = true;
            voice.releasing = false;
        }
        else
        {
            voice.releasing = true;
        }
        lifted = true;
    }

    if (lifted)
        startHammerNoise(keyReleaseNoiseGain, noisePan(keyPosition(note)), keyReleaseNoiseRate);

    publishKeyStates();
}

void PianoEngine::setSustain(bool down, float amount)
{
    if (amount < 0.0f || std::isnan(amount))
        sustainAmount = down ? 1.0f : 0.0f;
    else
        sustainAmount = std::min(amount, 1.0f);

    if (down == sustainDown)
        return;

    sustainDown = down;

    if (down)
    {
        for (auto& voice : voices)
        {
            if (!voice.active)
                continue;
            if (voice.keyDown)
                voice.sustained = true;
            if (voice.releasing && voice.releaseLevel > catchableRelease)
            {
                voice.releasing = false;
                voice.sustained = true;
            }
        }
        // A half-pressed pedal holds the strings like a full one; only its noise is softer.
        constexpr float softestPedalNoise = 0.4f;
        startNoise(pedalDownSample, NoiseKind::Pedal,
                   (softestPedalNoise + (1.0f - softestPedalNoise) * sustainAmount) * pedalDownNoiseGain, 0.0f, 1.0);
    }
    else
    {
        for (auto& voice : voices)
        {
            if (voice.active && !voice.keyDown && !voice.sostenutoHeld)
            {
                voice.sustained = false;
                voice.releasing = true;
            }
        }
        startNoise(pedalUpSample, NoiseKind::Pedal, pedalUpNoiseGain, 0.0f, 1.0);
    }

    publishKeyStates();
}

void PianoEngine::setSostenuto(bool down)
{
    if (down == sostenutoDown)
        return;

    sostenutoDown = down;

    for (auto& voice : voices)
    {
        if (!voice.active)
            continue;

        if (down)
        {
            if (voice.keyDown)
                voice.sostenutoHeld = true;
        }
        else if (voice.sostenutoHeld)
        {
            voice.sostenutoHeld = false;
            if (!voice.keyDown && !sustainDown)
                voice.releasing = true;
        }
    }

    publishKeyStates();
}

void PianoEngine::setSoftPedal(bool down)
{
    softPedalDown = down;
}

void PianoEngine::setPitchBend(float semitones)
{
    pitchBend = juce::jlimit(-maximumBendSemitones, maximumBendSemitones, semitones);
}

void PianoEngine::allNotesOff()
{
    for (auto& voice : voices)
    {
        if (!voice.active)
            continue;
        voice.keyDown = false;
        voice.sustained = false;
        voice.sostenutoHeld = false;
        voice.releasing = true;
    }
    publishKeyStates();
}

void PianoEngine::resetControllers()
{
    sustainDown = false;
    sustainAmount = 0.0f;
    sostenutoDown = false;
    softPedalDown = false;
    pitchBend = 0.0f;

    for (auto& voice : voices)
    {
        if (!voice.active || voice.keyDown)
            continue;
        voice.sustained = false;
        voice.sostenutoHeld = false;
        voice.releasing = true;
    }
    publishKeyStates();
}

void PianoEngine::startNoise(const std::shared_ptr<SampleBuffer>& buffer, NoiseKind kind, float gain, float pan,
                             double rate)
{
    triggerNoise(noiseVoices, buffer, kind, gain, pan, rate, sampleRate);
}

// Hammer samples rotate over note-ons and key releases together; the counter moves even when
// there is nothing to play.
void PianoEngine::startHammerNoise(float gain, float pan, double rate)
{
    noiseCounter = static_cast<int32_t>(static_cast<uint32_t>(noiseCounter) + 1u);
    if (hammerSamples.empty())
        return;

    const auto index = static_cast<size_t>(std::llabs(static_cast<long long>(noiseCounter)))
                       % hammerSamples.size();
    startNoise(hammerSamples[index], NoiseKind::Hammer, gain, pan, rate);
}

} // namespace tesk
