/*
 * Handles the engine's events: note-ons and note-offs, the three pedals, pitch bend and controller
 * resets, each changing the voices and then publishing the key states. A note-on fades the key's
 * earlier voices, takes a voice from chooseVoice within the polyphony limit, sets it up from the
 * current smoothed controls, and starts its stream and a hammer noise. Key releases and sustain
 * lifts play the key's release recording when the set has one, else a hammer sample as key noise.
 * Every noise goes through triggerNoise at the engine's sample rate.
 */
#include "engine/PianoEngine.h"

#include "engine/PianoTuning.h"
#include "samples/KeyMapLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace tesk
{

namespace
{
constexpr float maximumBendSemitones = 12.0f;

bool isMidiNote(int note) noexcept
{
    return note >= 0 && note <= 127;
}

// Hammer and key-release noises come from the bass side on the left and the treble on the right.
float noisePan(float keyPos) noexcept
{
    // Example: k = 0 (A0) gives -0.3 and k = 1 (C8) gives 0.6 - 0.3 = 0.3.
    return tuning::noisePan::width * keyPos - tuning::noisePan::offset;
}
} // namespace

void PianoEngine::noteOn(int note, float velocity)
{
    if (!isMidiNote(note))
        return;

    if (!(velocity > tuning::velocity::silentAtOrBelow)) // a velocity that is not a number is silence too
    {
        noteOff(note);
        return;
    }

    const auto& key = keySlots[static_cast<size_t>(note)];
    if (!key.isPlayable())
        return;

    // A re-struck key damps its earlier sound quickly instead of cutting it.
    const auto fadeStep = static_cast<float>(
        1.0 / std::max(tuning::repeatedNote::fadeSeconds * sampleRate, tuning::repeatedNote::shortestFadeSamples));
    // Each earlier voice of the key loses fadeStep of level per sample: at 48 kHz, 0.014 s is 672
    // samples, so a step of about 1/672.
    for (auto& voice : voices)
        if (voice.active && voice.note == note)
            voice.fadeOut(fadeStep);

    // The acquire load pairs with setPolyphony's release store, which comes after the streams are
    // reserved, so a voice below the new limit is already made ready.
    auto& voice = voices[static_cast<size_t>(chooseVoice(voices, voiceLimit.load(std::memory_order_acquire)))];
    // Every note-on takes a higher serial, which noteOff and setSustain use to find the latest
    // strike of a key.
    voice.start(note, ++noteCounter, sustainDown);

    // The note takes the controls as they stand at this moment, not the targets of the coming
    // block.
    const NoteOnContext context{ sampleRate,
                                 smoothers.current(smoothedDynamics),
                                 smoothers.current(smoothedCharacter),
                                 smoothers.current(smoothedTightness),
                                 softPedalDown,
                                 voicing };
    const auto strike = setupVoice(voice, note, velocity, key, context);
    VoiceStreams::startVoice(voice);
    startHammerNoise(strike.hammerGain, noisePan(strike.keyPosition), strike.hammerRate);

    publishKeyStates();
}

void PianoEngine::noteOff(int note)
{
    if (!isMidiNote(note))
        return;

    // The key's own release sound when its dampers fall on the string; under a pedal only the
    // key's action is heard.
    const Voice* damped = nullptr;
    bool lifted = false;
    // Of the voices whose liftKey reports a lift, only the latest-struck one that enters its
    // release gets the release sound, so a key struck twice plays it once.
    for (auto& voice : voices)
        if (voice.active && voice.note == note && voice.liftKey(sustainDown))
        {
            lifted = true;
            if (voice.isReleasing() && (damped == nullptr || voice.serial > damped->serial))
                damped = &voice;
        }

    // With a pedal holding the strings, or no release recording, a lifted key still makes its
    // action's noise.
    if (damped != nullptr && releaseSamples[static_cast<size_t>(note)] != nullptr)
        startReleaseSound(*damped);
    else if (lifted)
        startHammerNoise(tuning::keyReleaseNoise::gain, noisePan(static_cast<float>(keyPosition(note))),
                         tuning::keyReleaseNoise::rate);

    publishKeyStates();
}

void PianoEngine::setSustain(bool down, float amount)
{
    // A negative or NaN amount counts as a switch pedal: full when down, none when up.
    if (amount < 0.0f || std::isnan(amount))
        sustainAmount = down ? 1.0f : 0.0f;
    else
        sustainAmount = std::min(amount, 1.0f);

    // The amount is kept even when the state repeats, but no pedal noise plays twice.
    if (down == sustainDown)
        return;

    sustainDown = down;

    using namespace tuning::pedalNoise;
    if (down)
    {
        for (auto& voice : voices)
            if (voice.active)
                voice.pressSustain();
        // Example: amount 0.5 gives (0.4 + 0.6 × 0.5) × 0.28 = 0.196.
        startNoise(pedalDownSample, NoiseKind::Pedal, (softestDown + (1.0f - softestDown) * sustainAmount) * downGain,
                   0.0f, 1.0);
    }
    else
    {
        // Dampers fall on every key the pedal alone held: each one's release sound plays, once.
        std::array<const Voice*, 128> damped{};
        for (auto& voice : voices)
            if (voice.active)
            {
                const bool wasReleasing = voice.isReleasing();
                voice.liftSustain();
                // Voices already releasing before the lift were not held by the pedal, so they add
                // no release sound.
                if (wasReleasing)
                    continue;
                auto& latest = damped[static_cast<size_t>(voice.note)];
                if (voice.isReleasing() && (latest == nullptr || voice.serial > latest->serial))
                    latest = &voice;
            }
        // damped holds at most one voice per note, so each note plays its release sound once.
        for (const Voice* voice : damped)
            if (voice != nullptr && releaseSamples[static_cast<size_t>(voice->note)] != nullptr)
                startReleaseSound(*voice);
        startNoise(pedalUpSample, NoiseKind::Pedal, upGain, 0.0f, 1.0);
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
            voice.pressSostenuto();
        else
            voice.liftSostenuto(sustainDown);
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
        if (voice.active)
            voice.release();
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
        if (voice.active && !voice.isKeyHeld())
            voice.release();
    publishKeyStates();
}

void PianoEngine::startNoise(const std::shared_ptr<SampleBuffer>& buffer, NoiseKind kind, float gain, float pan,
                             double rate)
{
    triggerNoise(noiseVoices, buffer, kind, gain, pan, rate, sampleRate);
}

void PianoEngine::startReleaseSound(const Voice& voice)
{
    using namespace tuning::releaseSound;
    // Frames read divided by baseRate give output samples, and these divided by sampleRate give
    // seconds sounded.
    const double seconds = voice.baseRate > 0.0 ? (voice.position - voice.startPosition) / voice.baseRate / sampleRate : 0.0;
    // Example: after 2 s the fall is 10^(-0.3), about 0.5; the 0.1 floor is reached after about
    // 6.7 s.
    const auto fall = std::max(quietestFall, static_cast<float>(std::pow(10.0, -fallDbPerSecond * seconds / 20.0)));
    const float level = gain * (atNoVelocity + velocityShare * voice.strikeVelocity) * fall;
    startNoise(releaseSamples[static_cast<size_t>(voice.note)], NoiseKind::Hammer, level,
               noisePan(static_cast<float>(keyPosition(voice.note))), 1.0);
}

// Hammer samples rotate over note-ons and key releases together; the counter moves even when
// there is nothing to play.
void PianoEngine::startHammerNoise(float gain, float pan, double rate)
{
    // Stepping through uint32_t makes the wrap defined; llabs below keeps the index non-negative
    // after it.
    noiseCounter = static_cast<int32_t>(static_cast<uint32_t>(noiseCounter) + 1u);
    if (hammerSamples.empty())
        return;

    const auto index = static_cast<size_t>(std::llabs(static_cast<long long>(noiseCounter)))
                       % hammerSamples.size();
    startNoise(hammerSamples[index], NoiseKind::Hammer, gain, pan, rate);
}

} // namespace tesk
