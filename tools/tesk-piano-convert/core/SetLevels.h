#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace tesk::convert
{

// levels.txt beside the sound files: what one 16-bit step of each file is worth, so the instrument
// plays a file at exactly value × gain.
constexpr const char* levelsFileName = "levels.txt";

struct SoundLevel
{
    juce::String file;
    float gain = 0.0f;
};

// One "<file name> <gain>" line per sound after a comment saying what the numbers are. The gain is
// printed with nine significant digits, which reads back as the same float.
juce::String levelsText(const std::vector<SoundLevel>& levels);

// The gains by file name. Comment lines (starting with '#') and blank ones are skipped; a line that
// is not a name and a positive finite number adds a fault naming its line number.
std::map<juce::String, float> parseLevels(const juce::String& text, juce::StringArray& faults);

} // namespace tesk::convert
