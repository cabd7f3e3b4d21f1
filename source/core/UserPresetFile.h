#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace tesk
{

// What a user preset holds: what the saved state holds, minus the window. Every parameter's plain
// value, and the factory preset whose voicing plays with them.
struct UserPresetContent
{
    int voicing = 0;
    std::vector<std::pair<juce::String, float>> values; // by parameter ID
};

namespace UserPresetFile
{
// Bumped when the layout changes in a way an older version could not read.
constexpr int formatVersion = 1;
// Larger files are not presets of ours and are not read at all.
constexpr juce::int64 largestFile = 64 * 1024;

// The file's text: a small XML document, one PARAM element per parameter.
juce::String textOf(const UserPresetContent& content);

// Reads a preset file. Nothing unless it is a preset of this format and version with a value for
// every parameter in `parameterIds` and a voicing below `voicingCount`; IDs it does not know are
// skipped.
std::optional<UserPresetContent> read(const juce::File& file, const std::vector<juce::String>& parameterIds,
                                      int voicingCount);
} // namespace UserPresetFile

} // namespace tesk
