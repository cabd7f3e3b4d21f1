#pragma once

#include <tuple>
#include <type_traits>

namespace tesk
{

// The eight voicing values of a factory preset. They have no parameter of their own and reach
// the engine only through the presets. Defaults are the "Original" voicing.
struct EngineVoicing
{
    float brightness = 1.0f;  // multiplies the voice, ribbon-tone and send low-pass cutoffs
    float decayScale = 1.0f;  // multiplies the natural decay and (limited) the release time
    float warmth = 0.45f;     // 220 Hz body added to the ribbon bus
    float presence = 0.25f;   // upper band added to the close bus; lowers reverb damping
    float spare = 0.08f;      // carried with the others; nothing reads it
    float driftCents = 0.6f;  // depth of the slow pitch drift
    float attackTime = 0.0f;  // extra attack added to every note, seconds
    float width = 1.15f;      // ambience side gain and reverb width
};

// One block's snapshot of the parameters, in their own units. Defaults equal the "Original"
// preset with tune, pan and volume at 0.
struct EngineParams
{
    float expression = 0.92f;
    float dynamics = 0.54f;
    float character = 0.56f;
    float ribbon = 0.82f;
    bool ribbonOn = true;
    float close = 0.64f;
    bool closeOn = true;
    float ambience = 0.46f;
    bool ambienceOn = true;
    float reverb = 0.46f;
    float tightness = 0.52f;
    float hammers = 0.38f;
    float pedal = 0.44f;
    float tune = 0.0f;     // semitones
    float pan = 0.0f;      // -1 left ... 1 right
    float volumeDb = 0.0f; // decibels; -59.5 and below is silence
    EngineVoicing voicing;
};

// Every member of a record as a tuple of references, in declaration order. A structured binding
// must name each member, so a member added to a record without being added here does not compile,
// and code that walks these tuples (the NaN fallback below) cannot leave a member out.
template <typename Voicing,
          std::enable_if_t<std::is_same_v<std::remove_const_t<Voicing>, EngineVoicing>, int> = 0>
auto membersOf(Voicing& voicing) noexcept
{
    auto& [brightness, decayScale, warmth, presence, spare, driftCents, attackTime, width] = voicing;
    return std::tie(brightness, decayScale, warmth, presence, spare, driftCents, attackTime, width);
}

template <typename Params,
          std::enable_if_t<std::is_same_v<std::remove_const_t<Params>, EngineParams>, int> = 0>
auto membersOf(Params& params) noexcept
{
    auto& [expression, dynamics, character, ribbon, ribbonOn, close, closeOn, ambience, ambienceOn, reverb,
           tightness, hammers, pedal, tune, pan, volumeDb, voicing] = params;
    return std::tie(expression, dynamics, character, ribbon, ribbonOn, close, closeOn, ambience, ambienceOn,
                    reverb, tightness, hammers, pedal, tune, pan, volumeDb, voicing);
}

// A host can hand a parameter a value that is not a number, and one NaN would sound for ever in
// the filters and the reverb. Such a value takes its "Original" setting instead; only the volume
// keeps its NaN, which the engine already reads as silence.
EngineParams withNumbersOnly(const EngineParams& params) noexcept;

// True when every member of a is exactly that of b; a value that is not a number equals nothing.
bool sameSettings(const EngineParams& a, const EngineParams& b) noexcept;

} // namespace tesk
