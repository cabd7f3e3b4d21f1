#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tesk
{

// The user's presets: one file per preset in one folder, named after the preset. Several
// instances share the folder, so nothing is cached: every listing reads the folder afresh.
class UserPresetLibrary
{
public:
    static constexpr const char* fileExtension = ".tpreset";
    static constexpr int longestName = 64;

    explicit UserPresetLibrary(juce::File folder);

    // Why a name cannot name a preset file, in words for the player; empty when it can. The name is
    // taken as typed: surrounding spaces are refused, not trimmed away.
    static juce::String problemWithName(const juce::String& name);

    struct Entry
    {
        juce::String name;
        juce::File file;
    };
    // The preset files in the folder, in alphabetical order of their names.
    std::vector<Entry> entries() const;

    // The file for a name that problemWithName accepts.
    juce::File fileFor(const juce::String& name) const;

    // Writes a preset's text under a usable name, replacing a preset of that name. A failed write,
    // or a process killed while writing, leaves the old preset or the new one, never a part of one
    // or a stray file (KillSafeFile).
    bool write(const juce::String& name, const juce::String& text) const;
    bool remove(const juce::String& name) const;

    const juce::File& getFolder() const { return folder; }

private:
    juce::File folder;
};

} // namespace tesk
