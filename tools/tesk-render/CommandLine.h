#pragma once

#include "PluginSettings.h"
#include "WavOutput.h"

#include <optional>

namespace tesk::render
{

enum class Action
{
    help,
    list,
    render,
    saveState
};

struct CommandLine
{
    Action action = Action::help;
    juce::File plugin;
    juce::File midiFile;    // render
    juce::File outputFile;  // render: the WAV file; save-state: the state file
    PluginSettings settings;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> tailSeconds; // none: the plug-in's own tail
    WavSampleFormat format = WavSampleFormat::pcm24;
    bool quiet = false;
};

// Reads the arguments after the program name. Throws Failure with the reason for bad arguments.
CommandLine parseCommandLine(const juce::StringArray& arguments);

juce::String usageText();

} // namespace tesk::render
