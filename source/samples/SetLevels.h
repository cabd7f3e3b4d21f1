#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>

namespace tesk
{

// levels.txt beside a set's files: for each file, the level of one 16-bit step. Files stored at
// full scale with their level beside them keep every bit of resolution however soft the note.
class SetLevels
{
public:
    static constexpr const char* fileName = "levels.txt";

    // Reads `folder`'s levels.txt; none, or an unreadable one, gives no levels at all. Lines are
    // "<file name> <level>"; blank lines and lines starting with '#' are skipped, and so is any
    // line whose level is not a positive finite number.
    static SetLevels readFrom(const juce::File& folder);

    std::optional<float> levelOf(const juce::String& soundFileName) const;
    bool isEmpty() const noexcept { return levels.empty(); }

private:
    std::map<juce::String, float> levels;
};

} // namespace tesk
