#pragma once

#include "samples/KeyMapLayout.h"

#include <juce_core/juce_core.h>

namespace tesk::convert
{

// The recordings hold 16 velocity layers; a set installs 2 … 16 of them.
constexpr int recordedLayers = 16;
constexpr int fewestSetLayers = 2;

// Every key from A0 to C8 has a key-release sound of its own.
constexpr int lowestKey = 21;
constexpr int highestKey = 108;
constexpr int keyCount = highestKey - lowestKey + 1;

// The names of the set's files. Layers count from 1, softest first.
inline juce::String noteFileName(int root, int layer)
{
    return juce::String::formatted("note_%03d_v%d.wav", root, layer);
}
inline juce::String releaseFileName(int key)
{
    return juce::String::formatted("release_%03d.wav", key);
}
inline juce::String hammerFileName(int hammer)
{
    return "hammer_" + juce::String(hammer) + ".wav";
}
inline const char* const pedalFileNames[] = {"pedal_down.wav", "pedal_up.wav"};

// How many sound files a set of `layers` layers holds (levels.txt has one line for each).
constexpr int setSoundCount(int layers)
{
    return sampledRootCount * layers + keyCount + hammerSampleCount + 2;
}

} // namespace tesk::convert
