#pragma once

#include <juce_core/juce_core.h>

namespace tesk::convert
{

// What is wrong with a converted set in `folder`, one line per fault; empty when the set is
// complete: every note file of each of its layers (2 … 16, or exactly `expectedLayers` when that is
// not 0), the 88 key-release sounds, the hammers and pedals, each a 16-bit PCM stereo WAV file at
// 48 kHz with its line in levels.txt; every note's onset within 5 ms of its start and all layers of
// a root of one length; CREDITS.txt.
juce::StringArray checkPianoSet(const juce::File& folder, int expectedLayers = 0);

// How many layers the set in `folder` has: the highest K of any note_RRR_vK.wav there, 0 for none.
int countSetLayers(const juce::File& folder);

} // namespace tesk::convert
