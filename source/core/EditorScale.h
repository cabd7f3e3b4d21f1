#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tesk::EditorScale
{
// The window can be dragged between these sizes of its design size; 1 is the design size itself.
constexpr float smallest = 0.75f;
constexpr float largest = 2.0f;
constexpr float standard = 1.0f;

// Name of the state attribute that keeps the window's scale with the project.
inline const juce::Identifier stateAttribute{"editorScale"};

float clamped(float scale);

// The scale written in a saved state, limited to the range above; nothing when the attribute
// holds no number (states saved before the window could be resized have no attribute at all).
std::optional<float> fromStateText(const juce::String& text);
} // namespace tesk::EditorScale
