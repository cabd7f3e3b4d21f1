#pragma once

#include "engine/NoteStrike.h"
#include "engine/PianoTuning.h"
#include "samples/KeySlot.h"
#include "samples/LayerStream.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tesk
{

// What keeps a sounding voice going.
enum class VoiceHold : uint8_t
{
    Key,      // its key is down
    Pedal,    // its key is up and it goes on ringing (a pedal holds it, or a re-strike fades it)
    Released, // its release envelope runs
};

// One sample voice: a key's two velocity layers played at one position, cross-faded, shaped by
// attack, natural decay, release and quick-fade envelopes and darkened by a two-stage low-pass.
// An inactive voice's fields are stale; setupVoice rewrites everything the voice sum reads except
// fadeStep, which is set whenever a quick fade begins.
//
// The voice owns how the keys and pedals hold it; the engine decides when they act. Besides its
// hold it remembers two things: whether the sostenuto pedal caught it while its key was down, and
// whether the sustain pedal has held it, which the on-screen keyboard shows as pedal-held until a
// lifted sustain pedal, all-notes-off or a controller reset releases it.
struct Voice
{
    bool active = false;

private:
    VoiceHold hold = VoiceHold::Key;
    bool sustained = false;     // the sustain pedal holds it, or was down while its key was
    bool sostenutoHeld = false; // the sostenuto pedal went down while its key was down
    bool fading = false;        // fading out for a re-struck key

public:
    int note = 60;
    uint64_t serial = 0; // the note counter when the voice started: its age
    double position = 0.0;
    double baseRate = 1.0; // frames per output sample at zero tune, bend and drift
    double rate = 1.0;
    float gain = 0.5f;
    float strikeVelocity = 0.0f; // as played, for the sound of its key coming up
    double startPosition = 0.0;  // where it started reading, to tell how long it has sounded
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
    // The two neighbouring velocity layers it plays, the softer and the louder, and the streams
    // that bring in whatever of them is not held in memory (set up by the engine's prepare; none
    // before it, when only held frames play).
    std::shared_ptr<SampleBuffer> softLayer;
    std::shared_ptr<SampleBuffer> hardLayer;
    LayerStream* softStream = nullptr;
    LayerStream* hardStream = nullptr;
    bool starved = false; // its stream fell behind and it is fading out

    // Plays numSamples samples, adding each one into sumL/sumR. lift holds each sample's sustain
    // resonance factor. The voice may end part-way; it then adds nothing more. The plain reference
    // form of the voice groups' rendering: it reads held frames only.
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

        if (hold == VoiceHold::Released)
        {
            releaseLevel *= releaseCoeff;
            if (releaseLevel < releaseFloor)
                return false;
        }

        if (fading)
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
        return !(attackLevel < 1.0f) && !(releaseLevel < 1.0f) && !(fadeLevel < 1.0f) &&
               hold != VoiceHold::Released && !fading;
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
        hold = other.hold;
        fading = other.fading;
    }

    // The last position a voice may read in a sound of numSamples frames.
    static double endOf(const SampleBuffer& sound) noexcept;

    static constexpr float releaseFloor = tuning::release::endsBelow;
    static constexpr float decayFloor = tuning::decay::endsBelow;
    static constexpr float headroom = tuning::voiceLevel::headroom;

    // Starts the voice for a key going down; the sustain pedal, when down, holds it from the start.
    void start(int newNote, uint64_t newSerial, bool sustainDown) noexcept
    {
        active = true;
        hold = VoiceHold::Key;
        sustained = sustainDown;
        sostenutoHeld = false;
        fading = false;
        fadeLevel = 1.0f;
        starved = false;
        note = newNote;
        serial = newSerial;
    }

    // Its key comes up. A pedal that holds it keeps it ringing, otherwise it releases. False when
    // the key was not holding it.
    bool liftKey(bool sustainDown) noexcept
    {
        if (hold != VoiceHold::Key)
            return false;
        if (sustainDown || sostenutoHeld)
        {
            sustained = true;
            hold = VoiceHold::Pedal;
        }
        else
        {
            hold = VoiceHold::Released;
        }
        return true;
    }

    // The sustain pedal goes down: it holds the voice if its key is down, and catches it if it is
    // still ringing out of a release; it then goes on from its reduced level.
    void pressSustain() noexcept
    {
        if (hold == VoiceHold::Key)
        {
            sustained = true;
        }
        else if (hold == VoiceHold::Released && releaseLevel > tuning::release::catchableAbove)
        {
            hold = VoiceHold::Pedal;
            sustained = true;
        }
    }

    // The sustain pedal comes up: a voice neither held by its key nor by the sostenuto pedal
    // releases; one its key holds is no longer held by the pedal as well, so it releases when
    // the key comes up.
    void liftSustain() noexcept
    {
        if (hold == VoiceHold::Key)
            sustained = false;
        else if (!sostenutoHeld)
            release();
    }

    // The sostenuto pedal goes down: it catches the voice if its key is down.
    void pressSostenuto() noexcept
    {
        if (hold == VoiceHold::Key)
            sostenutoHeld = true;
    }

    // The sostenuto pedal comes up: a voice it caught releases unless its key or the sustain pedal
    // still holds it. It keeps showing as pedal-held while it releases.
    void liftSostenuto(bool sustainDown) noexcept
    {
        if (!sostenutoHeld)
            return;
        sostenutoHeld = false;
        if (hold != VoiceHold::Key && !sustainDown)
            hold = VoiceHold::Released;
    }

    // The same key struck again: the key lets go of this voice, which fades out by `step` per
    // sample from where it is. A release under way goes on alongside.
    void fadeOut(float step) noexcept
    {
        if (hold == VoiceHold::Key)
            hold = VoiceHold::Pedal;
        fading = true;
        fadeStep = step;
    }

    // Nothing holds the voice any more: it releases. A fade under way goes on.
    void release() noexcept
    {
        hold = VoiceHold::Released;
        sustained = false;
        sostenutoHeld = false;
    }

    bool isKeyHeld() const noexcept { return hold == VoiceHold::Key; }
    bool isReleasing() const noexcept { return hold == VoiceHold::Released; }
    bool isFading() const noexcept { return fading; }
    bool isSostenutoHeld() const noexcept { return sostenutoHeld; }
    bool isSustained() const noexcept { return sustained; }
    // Shown on the keyboard as held by a pedal: not by its key, but a pedal holds or has held it.
    bool isShownPedalHeld() const noexcept { return hold != VoiceHold::Key && (sustained || sostenutoHeld); }
};

// Gives a voice the start of a note: the strike's gain, layer blend, start position, attack and
// tone, its key's layers, release and natural decay, and its base pitch. velocity is as received
// (0..1). Returns the strike, whose hammer noise is the caller's to play. The hold, serial and
// fadeLevel are set by start().
NoteStrike setupVoice(Voice& voice, int note, float velocity, const KeySlot& key,
                      const NoteOnContext& context);

} // namespace tesk
