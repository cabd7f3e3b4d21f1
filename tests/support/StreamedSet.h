#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tesk::test
{

// A small set of the kind the instrument streams: plain 16-bit WAV files stored at full scale,
// with their levels in levels.txt. Each layer of a root is a decaying tone, louder and brighter
// layer by layer, long enough that most of it streams.
struct StreamedSetSpec
{
    std::vector<int> roots{57, 60, 63};
    int layers = 3;
    double seconds = 2.0;
    double sampleRate = 48000.0;
    bool withReleases = false; // release_KKK.wav for the keys the roots serve
};

void writeStreamedSet(const juce::File& folder, const StreamedSetSpec& spec);

// The file of one layer of a root in such a set.
juce::File layerFile(const juce::File& folder, int root, int layer);

} // namespace tesk::test
