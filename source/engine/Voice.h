#pragma once

#include "engine/EngineParams.h"
#include "samples/KeySlot.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tesk
{

// One sample voice: a key's two velocity layers played at one position, cross-faded, shaped by
// attack, natural decay, release and quick-fade envelopes and darkened by a two-stage low-pass.
// An inactive voice's fields are stale; setupVoice rewrites everything the voice sum reads except
// fadeStep, which is set whenever a quick fade begins.
struct Voice
{
    bool active = false;
    bool keyDown = false;
    bool sustained = false;
    bool sostenutoHeld = false;
    bool releasing = false;
    bool quickFade = false;
    int note = 60;
    uint64_t serial = 0; // the note counter when the voice started: its age
    double position = 0.0;
    double baseRate = 1.0; // frames per output sample at zero tune, bend and drift
    double rate = 1.0;
    float gain = 0.5f;
    float softWeight = 0.7f;
    float hardWeight = 0.3f;
    float attackLevel = 0.0f;
    float attackStep = 0.01f;
    float releaseLevel = 1.0f;
    float releaseCoeff = 0.9995f;
    float decayLevel = 1.0f;
    float decayCoeff = 0.999985f;
    float fadeLevel = 1.0f;
    float fadeStep = 0.002f;
    float filterCoeff = 0.25f;
    float lowL1 = 0.0f, lowR1 = 0.0f, lowL2 = 0.0f, lowR2 = 0.0f;
    std::shared_ptr<SampleBuffer> softLayer;
    std::shared_ptr<SampleBuffer> hardLayer;

    // Plays numSamples samples, adding each one into sumL/sumR. lift holds each sample's sustain
    // resonance factor. The voice may end part-way; it then adds nothing more.
    void render(int numSamples, const float* lift, float* sumL, float* sumR) noexcept;

    // Moves the read position and the envelopes on by one sample. False when the voice ends there
    // (released or faded out, decayed away, or past `end`, the last position it may read); that
    // sample is not played and the caller marks the voice inactive.
    bool advance(double end) noexcept
    {
        position += rate;

        if (attackLevel < 1.0f)
            attackLevel = std::min(attackLevel + attackStep, 1.0f);

        decayLevel *= decayCoeff;

        if (releasing)
        {
            releaseLevel *= releaseCoeff;
            if (releaseLevel < releaseFloor)
                return false;
        }

        if (quickFade)
        {
            fadeLevel -= fadeStep;
            if (fadeLevel <= 0.0f)
                return false;
        }

        return !(position >= end || decayLevel < decayFloor);
    }

    // True once the attack is complete and nothing releases or fades the voice: then the attack,
    // release and fade levels are exactly 1 and stay so, and the two calls below give exactly what
    // advance() and level() give, with less work.
    bool isSteady() const noexcept
    {
        return !(attackLevel < 1.0f) && !(releaseLevel < 1.0f) && !(fadeLevel < 1.0f) && !releasing && !quickFade;
    }

    bool advanceSteady(double end) noexcept
    {
        position += rate;
        decayLevel *= decayCoeff;
        return !(position >= end || decayLevel < decayFloor);
    }

    float steadyLevel(float lift) const noexcept { return decayLevel * gain * lift * headroom; }

    // The present sample's level: every envelope, the velocity gain, the pedal's resonance lift
    // and the voice headroom.
    float level(float lift) const noexcept
    {
        return attackLevel * releaseLevel * decayLevel * fadeLevel * gain * lift * headroom;
    }

    // Copies what advance() and level() read and change, so that a loop can work on a local voice
    // whose fields stay in registers, then hand the result back.
    void copyMotionFrom(const Voice& other) noexcept
    {
        position = other.position;
        rate = other.rate;
        gain = other.gain;
        attackLevel = other.attackLevel;
        attackStep = other.attackStep;
        releaseLevel = other.releaseLevel;
        releaseCoeff = other.releaseCoeff;
        decayLevel = other.decayLevel;
        decayCoeff = other.decayCoeff;
        fadeLevel = other.fadeLevel;
        fadeStep = other.fadeStep;
        releasing = other.releasing;
        quickFade = other.quickFade;
    }

    // The last position a voice may read in a sound of numSamples frames.
    static double endOf(const SampleBuffer& sound) noexcept;

    static constexpr float releaseFloor = 0.00015f;
    static constexpr float decayFloor = 0.0001f;
    static constexpr float headroom = 0.24f;
};

// What a note-on reads from the engine besides the note and its key.
struct NoteOnContext
{
    double sampleRate = 48000.0;
    float dynamics = 0.0f;  // present smoothed values, not advanced
    float character = 0.0f;
    float tightness = 0.0f;
    EngineVoicing voicing;
};

// Key position from A0 (0) to C8 (1), limited to 0..1.
float keyPosition(int note) noexcept;

// Gives a voice its starting gain, layer blend, envelopes, tone filter, start position and base
// pitch. velocity is the effective one (0.02..1, soft pedal applied). The flags, serial and
// fadeLevel are the caller's.
void setupVoice(Voice& voice, int note, float velocity, const KeySlot& key, const NoteOnContext& context);

} // namespace tesk
