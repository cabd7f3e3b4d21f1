/*
 * Limits window scales to their allowed range, and reads a saved scale's text through that same
 * limit.
 */
#include "core/EditorScale.h"

#include "core/PlainNumber.h"

namespace tesk::EditorScale
{

float clamped(float scale)
{
    return juce::jlimit(smallest, largest, scale);
}

std::optional<float> fromStateText(const juce::String& text)
{
    const auto value = plainNumber(text);
    if (!value.has_value())
        return std::nullopt;
    // For example, "3" gives 2 and "0.5" gives 0.75.
    return clamped(static_cast<float>(*value));
}

} // namespace tesk::EditorScale
