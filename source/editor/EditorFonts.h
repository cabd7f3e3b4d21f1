#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tesk
{

// Every font of the editor is made here, in the framework's default sans-serif typeface, so the
// difference between JUCE 7 and JUCE 8's FontOptions stays in one place. An empty style means the
// typeface's regular face.
juce::Font makeFont(float height, const juce::String& style = {}, float extraKerning = 0.0f);

// The bold, slightly spaced caption font of dials, knobs and faders.
juce::Font makeLabelFont(float height);

namespace FontStyles
{
inline const juce::String bold{"Bold"};
inline const juce::String regular{"Regular"};
} // namespace FontStyles

} // namespace tesk
