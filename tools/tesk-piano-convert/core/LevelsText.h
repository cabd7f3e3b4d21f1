#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tesk::convert
{

// One sound file's line in levels.txt (tesk::SetLevels reads it back): the linear amplitude of
// one 16-bit step, so the instrument plays the file at exactly value × gain.
struct SoundLevel
{
    juce::String file;
    float gain = 0.0f;
};

// One "<file name> <gain>" line per sound after a comment saying what the numbers are. The gain is
// printed with nine significant digits, which reads back as the same float.
juce::String levelsText(const std::vector<SoundLevel>& levels);

} // namespace tesk::convert
