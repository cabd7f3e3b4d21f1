#pragma once

#include "core/SustainPedal.h"

#include <juce_core/juce_core.h>

namespace tesk
{

// The sustain pedal's own texts: "Off (n)", "Half-Pedal (n)" or "On (n)" with n the CC64 value,
// and typed text read as a keyword, a CC64 value above 1 or the pedal amount itself.
juce::String sustainValueToText(float value);
float sustainTextToValue(const juce::String& text);

} // namespace tesk
