#pragma once

#include "engine/EngineParams.h"
#include "samples/KeySlot.h"

namespace tesk
{

// What a note-on reads from the engine besides the note and its key.
struct NoteOnContext
{
    double sampleRate = 48000.0;
    float dynamics = 0.0f; // present smoothed values, not advanced
    float character = 0.0f;
    float tightness = 0.0f;
    bool softPedal = false;
    EngineVoicing voicing;
};

// Everything a key's velocity decides about the note it starts: the voice's loudness, layer blend,
// start, attack and tone, and its hammer noise. The velocity curve of the instrument lives here.
struct NoteStrike
{
    float velocity = 0.0f;    // as played: limited, and lowered by the soft pedal
    float keyPosition = 0.0f; // A0 (0) to C8 (1)
    float gain = 0.0f;
    int softerLayer = 0; // the two neighbouring layers played, as indexes into the key's layers
    int louderLayer = 1;
    float softWeight = 1.0f; // their equal-power weights
    float hardWeight = 0.0f;
    double startFrame = 0.0; // frames of the recorded attack skipped
    float attackStep = 1.0f; // attack increment per sample
    float filterCoeff = 1.0f;
    float hammerGain = 0.0f;
    double hammerRate = 1.0;
};

// The strike of `note` on `key` at `velocity` (0..1, as received).
NoteStrike strikeNote(int note, float velocity, const KeySlot& key, const NoteOnContext& context);

} // namespace tesk
