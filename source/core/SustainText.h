#pragma once

#include <juce_core/juce_core.h>

namespace tesk
{

// From this amount on the pedal holds notes and reads as "Half-Pedal"; below it, "Off".
inline constexpr float sustainPedalDownFrom = 0.08f;

// The sustain pedal's own texts: "Off (n)", "Half-Pedal (n)" or "On (n)" with n the CC64 value,
// and typed text read as a keyword, a CC64 value above 1 or the pedal amount itself.
juce::String sustainValueToText(float value);
float sustainTextToValue(const juce::String& text);

} // namespace tesk
