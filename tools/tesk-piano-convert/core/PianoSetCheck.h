#pragma once

#include <juce_core/juce_core.h>

namespace tesk::convert
{

// What is wrong with a converted set in `folder`, one line per fault; empty when the set is
// complete: all 65 files readable at 48 kHz, every note's onset within 1 ms of its start, and both
// layers of each root of one length.
juce::StringArray checkPianoSet(const juce::File& folder);

} // namespace tesk::convert
