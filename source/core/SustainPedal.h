#pragma once

namespace tesk
{

// When the sustain pedal counts as down. It arrives in two forms with thresholds of their own.

// From this amount on the "sustain" parameter (and the on-screen pedal) holds notes, and reads as
// "Half-Pedal"; below it, "Off".
inline constexpr float sustainPedalDownFrom = 0.08f;

// A pedal sent as controller 64: down from value 10 (amount 0.0787), as most keyboards' switch
// pedals and the MIDI convention expect.
inline constexpr int sustainControllerDownAbove = 9;

constexpr bool isSustainControllerDown(int controllerValue) noexcept
{
    return controllerValue > sustainControllerDownAbove;
}

constexpr bool isSustainAmountDown(float amount) noexcept
{
    return amount >= sustainPedalDownFrom;
}

} // namespace tesk
