#pragma once

#include <juce_core/juce_core.h>

namespace tesk::render
{

// True when the text, trimmed, holds at least one digit and only the characters a decimal number
// is written with (digits, signs, point, exponent). Their order is not checked: getDoubleValue()
// reads the number from the front. A lone "." or "-" would read as 0, so it is not a number.
bool isNumberText(const juce::String& text);

} // namespace tesk::render
