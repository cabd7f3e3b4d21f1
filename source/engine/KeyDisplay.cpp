/*
 * Builds the on-screen keyboard's state for all 128 notes by OR-ing one bit per sounding voice
 * into its note's entry.
 */
#include "engine/KeyDisplay.h"

namespace tesk
{

std::array<uint8_t, 128> keyDisplayStates(const Voices& voices) noexcept
{
    std::array<uint8_t, 128> states{};
    for (const auto& voice : voices)
    {
        if (!voice.active || voice.isFading() || voice.note < 0 || voice.note > 127)
            continue;

        auto& state = states[static_cast<size_t>(voice.note)];
        // Within one voice a held key wins over the pedal; separate voices of the same note can
        // set both bits.
        if (voice.isKeyHeld())
            state = static_cast<uint8_t>(state | KeyHeld);
        else if (voice.isShownPedalHeld())
            state = static_cast<uint8_t>(state | KeyPedalHeld);
    }
    return states;
}

} // namespace tesk
