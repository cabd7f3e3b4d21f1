#pragma once

#include "samples/SampleLocations.h"
#include "support/ScopedTempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace tesk::test
{

// The search roots of an installation laid out inside `root`: system-wide and per-user support
// folders and a bundle's Contents/Resources/Samples. None of them is created. Inline, so that
// programs without the rest of this support (the benchmarks) can use it too.
inline SampleLocations makeLocationsIn(const juce::File& root)
{
    return { root.getChildFile("system"), root.getChildFile("user"),
             root.getChildFile("Tesk Piano.vst3/Contents/Resources/Samples") };
}

// Writes a WAV file with one vector of frames per channel. bitsPerSample 32 means float.
void writeWav(const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate,
              int bitsPerSample);

// A short mono WAV at 44.1 kHz: easy to tell from any synthetic buffer, which is at 48 kHz.
void writeShortWav(const juce::File& file, int frames);

} // namespace tesk::test
