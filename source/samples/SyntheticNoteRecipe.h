#pragma once

#include <vector>

namespace tesk
{

constexpr double syntheticSampleRate = 48000.0; // every synthetic sound is made at this rate

// One partial of a synthetic note: two sines a hair apart, under a soft attack and a two-stage decay.
struct NotePartial
{
    static constexpr double shortShare = 0.38; // share of the fast decay in the envelope
    static constexpr double longShare = 0.62;  // share of the slow decay
    static constexpr float crossLevel = 0.9f;  // how much of each sine bleeds into the other side

    double omega = 0.0;        // radians per frame of the main sine
    double detunedOmega = 0.0; // radians per frame of the sine 1.15 cents above it
    double phase = 0.0;        // added to the main sine, subtracted from the detuned one
    double attackRatio = 0.0;  // per-frame factor of the attack's e^(-t / tau)
    double shortRatio = 0.0;   // per-frame factor of the fast decay
    double longRatio = 0.0;    // per-frame factor of the slow decay
    float amplitude = 0.0f;
};

// Everything a synthetic note is computed from, derived from its root and layer.
struct NoteRecipe
{
    int numFrames = 0;
    std::vector<NotePartial> partials; // in order of partial number, those below the top cut only
    float knockLevel = 0.0f;           // level of the attack knock added to the first frames
    float gain = 0.0f;                 // playback level of one stored step
};

NoteRecipe makeNoteRecipe(int rootNote, int layer);

} // namespace tesk
