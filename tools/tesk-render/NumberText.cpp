/*
 * Checks that text could be a decimal number before it is parsed.
 */
#include "NumberText.h"

namespace tesk::render
{

bool isNumberText(const juce::String& text)
{
    const auto trimmed = text.trim();
    return trimmed.containsOnly("+-.0123456789eE") && trimmed.containsAnyOf("0123456789");
}

} // namespace tesk::render
