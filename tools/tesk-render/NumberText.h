#pragma once

#include <juce_core/juce_core.h>

namespace tesk::render
{

// True when the text, trimmed, is not empty and holds only the characters a decimal number is
// written with (digits, signs, point, exponent). Their order is not checked: getDoubleValue()
// reads the number from the front.
bool hasOnlyNumberCharacters(const juce::String& text);

} // namespace tesk::render
