#pragma once

#include "core/UserPresetFile.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <optional>

namespace tesk
{

// The user preset the preset bar names, and what it held when it was loaded, saved or found again
// with a reopened project. The sound is "modified" once it no longer matches that: a control was
// moved, or the preset's file was changed or deleted after the project was saved. The message
// thread and a host's state calls use it, never the audio thread.
class ShownUserPreset
{
public:
    // Shows a preset whose content is known. No content: the file is gone or holds something else,
    // and the name is shown marked as modified.
    void show(const juce::String& name, std::optional<UserPresetContent> content);
    void clear();

    // The name, or empty when a factory preset is shown.
    juce::String name() const;

    // Whether the sound differs from the preset's content. `currentValue` gives a parameter's
    // plain value by ID; values closer than a ten-thousandth of their range count as equal.
    bool isModified(int voicing, const std::function<std::optional<float>(const juce::String& id)>& currentValue) const;

private:
    mutable std::mutex mutex;
    juce::String shownName;
    std::optional<UserPresetContent> baseline;
};

} // namespace tesk
