#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tesk::art
{

// The editor's face: a dark, softly lit panel with a recess under every control. Drawn in the
// editor's own units over the whole window and rendered at twice that size.
constexpr int backgroundScale = 2;

juce::Image drawBackground();

} // namespace tesk::art
