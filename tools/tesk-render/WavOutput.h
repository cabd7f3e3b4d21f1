#pragma once

#include "OfflineRenderer.h"
#include "OutputFile.h"

namespace tesk::render
{

enum class WavSampleFormat
{
    pcm24,
    float32
};

// A WAV writer on the stream (which it takes over when it succeeds), or nullptr. 32-bit samples are
// written as IEEE floats, other sizes as PCM.
std::unique_ptr<juce::AudioFormatWriter> createWavWriter(std::unique_ptr<juce::OutputStream>& stream,
                                                         double sampleRate, int channels, int bits);

// Renders the performance into the output as a WAV file at the render's sample rate, with as many
// channels as the plug-in's outputs, and moves it into place once complete.
void renderToWavFile(juce::AudioPluginInstance& instance, const MidiPerformance& performance,
                     const RenderLength& length, int blockSize, WavSampleFormat format, OutputFile& output,
                     const ProgressCallback& progress);

} // namespace tesk::render
