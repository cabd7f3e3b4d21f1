#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tesk::art
{

// The product's emblem alone (217 x 256) and the maker's badge with the emblem above the maker's
// name and tagline (635 x 527), both off-white on transparent.
juce::Image drawEmblem();
juce::Image drawBadge();

} // namespace tesk::art
