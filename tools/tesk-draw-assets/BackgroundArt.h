#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tesk::art
{

// The editor's face: a dark, softly lit panel with a recess under every control. Drawn in the
// editor's own 900 x 636 units and rendered at twice that size.
constexpr int faceWidth = 900;
constexpr int faceHeight = 636;
constexpr int backgroundScale = 2;

juce::Image drawBackground();

} // namespace tesk::art
