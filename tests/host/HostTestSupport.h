#pragma once

#include "PluginLoader.h"
#include "support/ScopedTempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace tesk::hosttest
{

juce::File pluginBundle();

// Every name in a folder, hidden ones included, sorted.
juce::StringArray namesIn(const juce::File& folder);

// The bundle loaded through JUCE's VST3 hosting and prepared for processing.
render::LoadedPlugin loadPreparedPlugin(double sampleRate = 48000.0, int blockSize = 512);

struct ToolResult
{
    int exitCode = -1;
    juce::String output; // standard output and error together
};

ToolResult runRenderTool(const juce::StringArray& arguments);

// A MIDI event placed in seconds; written at 120 beats per minute so that times are exact ticks.
struct TimedEvent
{
    double seconds;
    juce::MidiMessage message;
};

void writeMidiFile(const juce::File& file, const std::vector<TimedEvent>& events);

struct WavContents
{
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool usesFloatingPoint = false;
    juce::AudioBuffer<float> audio;
};

// Reads a WAV file whole; fails the calling test when it cannot.
WavContents readWavFile(const juce::File& file);

} // namespace tesk::hosttest
