#pragma once

#include "core/VelocityCurve.h"
#include "engine/VoiceAllocation.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tesk
{

// The polyphonies the player can choose from.
inline constexpr std::array<int, 5> polyphonyChoices{{defaultPolyphony, 96, 128, 192, mostVoices}};

// What the player set for how the instrument plays, beside its sound: how velocity becomes a
// strike, and how many voices sound at once. Kept with the project but not host parameters, so
// the host's list of parameters stays as it was. Written on the message thread; the audio thread
// reads the curve on every note.
struct PlayerSettings
{
    struct Values
    {
        VelocityCurve velocityCurve = VelocityCurve::linear;
        int fixedVelocity = FixedVelocity::standard;
        int polyphony = defaultPolyphony;

        bool operator==(const Values& other) const noexcept
        {
            return velocityCurve == other.velocityCurve && fixedVelocity == other.fixedVelocity
                   && polyphony == other.polyphony;
        }
        bool operator!=(const Values& other) const noexcept { return !(*this == other); }
    };

    // The state's attributes. A state saved before they existed has none and plays as it did:
    // linear velocity, 64 voices.
    static void write(const Values& values, juce::ValueTree& state);
    static Values read(const juce::ValueTree& state);
    static void remove(juce::ValueTree& state);

    Values load() const noexcept;
    void store(const Values& values) noexcept;

    std::atomic<VelocityCurve> velocityCurve{VelocityCurve::linear};
    std::atomic<int> fixedVelocity{FixedVelocity::standard};
    std::atomic<int> polyphony{defaultPolyphony};
};

// The last note-on the instrument played, as the player sent it and as it struck: shown beside the
// velocity curve while the player plays. One word, so that the audio thread writes it whole.
struct LastStrike
{
    int played = 0; // MIDI velocity 1..127; 0 before the first note
    int struck = 0;
    uint32_t count = 0; // notes so far, modulo 2^16: a new note with the same velocities still shows

    static uint32_t pack(float playedVelocity, float struckVelocity, uint32_t noteCount) noexcept;
    static LastStrike unpack(uint32_t word) noexcept;
};

} // namespace tesk
