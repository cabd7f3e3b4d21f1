/*
 * Writes the levels.txt text: a comment line, then each sound's file name and its linear gain
 * printed to nine significant digits, one per line.
 */
#include "LevelsText.h"

namespace tesk::convert
{

juce::String levelsText(const std::vector<SoundLevel>& levels)
{
    juce::String text =
        "# The linear amplitude of one 16-bit step of each sound file: play a file at value x gain.\n";
    for (const auto& level : levels)
        text << level.file << ' ' << juce::String::formatted("%.9g", double(level.gain)) << '\n';
    return text;
}

} // namespace tesk::convert
