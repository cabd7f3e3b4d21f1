#pragma once

#include "MidiInput.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace tesk::render
{

struct RenderLength
{
    double sampleRate = 48000.0;
    double tailSeconds = 0.0; // rendered after the last event
};

// A stretch of the timeline processed as one audio block.
struct BlockSpan
{
    juce::int64 start = 0;
    int length = 0;
};

// Cuts [0, totalSamples) into blocks of at most blockSize samples, also cutting at every controller
// position: JUCE as a VST3 host places a block's controller changes at its first sample, so a
// controller must start its own block to act where the file puts it.
std::vector<BlockSpan> planBlocks(const std::vector<juce::int64>& controllerPositions, juce::int64 totalSamples,
                                  int blockSize);

// The number of samples a performance renders to: its last event plus the tail.
juce::int64 renderedSampleCount(const MidiPerformance& performance, const RenderLength& length);

// Called after each block with the share done (0 … 1); returning false stops the render.
using ProgressCallback = std::function<bool(double)>;

// Plays the performance through a prepared instance and writes every block to the writer. The
// instance sees a playing transport at each block's position, as in a DAW's export.
// Throws Failure when stopped by the callback or when writing fails.
void renderPerformance(juce::AudioPluginInstance& instance, const MidiPerformance& performance,
                       const RenderLength& length, int blockSize, juce::AudioFormatWriter& writer,
                       const ProgressCallback& progress);

} // namespace tesk::render
