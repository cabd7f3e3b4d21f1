/*
 * Writes and reads levels.txt. levelsText prints one name-and-gain line per sound under a comment
 * header, and parseLevels reads such text back into a map from file name to gain. A malformed line
 * adds a fault and parsing goes on, so one pass reports every bad line.
 */
#include "SetLevels.h"

#include <cmath>
#include <cstdlib>

namespace tesk::convert
{

juce::String levelsText(const std::vector<SoundLevel>& levels)
{
    juce::String text = "# The linear amplitude of one 16-bit step of each sound file: play a file at value x gain.\n";
    for (const auto& level : levels)
        text << level.file << ' ' << juce::String::formatted("%.9g", double(level.gain)) << '\n';
    return text;
}

std::map<juce::String, float> parseLevels(const juce::String& text, juce::StringArray& faults)
{
    std::map<juce::String, float> gains;
    const auto lines = juce::StringArray::fromLines(text);
    for (int index = 0; index < lines.size(); ++index)
    {
        const auto line = lines[index].trim();
        if (line.isEmpty() || line.startsWithChar('#'))
            continue;
        // A line with no space gives an empty number, which fails the check below; a name repeated
        // on a later line replaces the earlier gain.
        const auto name = line.upToFirstOccurrenceOf(" ", false, false);
        const auto number = line.fromFirstOccurrenceOf(" ", false, false).trim();
        // strtof reads what %.9g printed back to the same float and says where it stopped.
        char* end = nullptr;
        const auto digits = number.toStdString();
        const float gain = std::strtof(digits.c_str(), &end);
        // The fault's line number counts every line from 1, blank and comment lines included, so
        // it matches the file as opened. A value like "1.5x" stops strtof at 'x' and is refused.
        if (name.isEmpty() || digits.empty() || *end != '\0' || !std::isfinite(gain) || !(gain > 0.0f))
            faults.add(juce::String(levelsFileName) + ": line " + juce::String(index + 1) +
                       " is not \"<file name> <positive gain>\"");
        else
            gains[name] = gain;
    }
    return gains;
}

} // namespace tesk::convert
