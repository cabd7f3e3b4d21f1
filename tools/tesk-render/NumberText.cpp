#include "NumberText.h"

namespace tesk::render
{

bool hasOnlyNumberCharacters(const juce::String& text)
{
    const auto trimmed = text.trim();
    return trimmed.isNotEmpty() && trimmed.containsOnly("+-.0123456789eE");
}

} // namespace tesk::render
