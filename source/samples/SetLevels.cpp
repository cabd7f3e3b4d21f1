#include "samples/SetLevels.h"

#include <cmath>
#include <cstdlib>

namespace tesk
{

SetLevels SetLevels::readFrom(const juce::File& folder)
{
    SetLevels result;
    const auto file = folder.getChildFile(fileName);
    // A description is a few kilobytes; anything far larger is not one.
    constexpr juce::int64 largestDescription = 1 << 20;
    if (!file.existsAsFile() || file.getSize() > largestDescription)
        return result;

    juce::StringArray lines;
    file.readLines(lines);
    for (const auto& raw : lines)
    {
        const auto line = raw.trim();
        if (line.isEmpty() || line.startsWithChar('#'))
            continue;
        const auto name = line.upToFirstOccurrenceOf(" ", false, false).trim();
        const auto number = line.fromFirstOccurrenceOf(" ", false, false).trim();
        // strtof reads the nine significant digits a level is written with back to the same float.
        char* parsedTo = nullptr;
        const auto text = number.toStdString();
        const float level = std::strtof(text.c_str(), &parsedTo);
        if (name.isEmpty() || text.empty() || parsedTo != text.c_str() + text.size() || !std::isfinite(level) ||
            !(level > 0.0f))
            continue;
        result.levels[name] = level;
    }
    return result;
}

std::optional<float> SetLevels::levelOf(const juce::String& soundFileName) const
{
    const auto found = levels.find(soundFileName);
    if (found == levels.end())
        return std::nullopt;
    return found->second;
}

} // namespace tesk
