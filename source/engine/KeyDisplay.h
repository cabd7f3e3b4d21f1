#pragma once

#include "engine/VoiceAllocation.h"

#include <array>
#include <cstdint>

namespace tesk
{

// Bits of a key's display state.
enum KeyDisplayBits : uint8_t
{
    KeyHeld = 1,      // a sounding voice of this note is held by its key
    KeyPedalHeld = 2, // a sounding voice of this note is held only by a pedal
};

// What the on-screen keyboard shows for each note. Voices fading out for a repeated note and
// voices only releasing do not show.
std::array<uint8_t, 128> keyDisplayStates(const Voices& voices) noexcept;

} // namespace tesk
