#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tesk::render
{

// A plug-in loaded from its bundle through JUCE's VST3 hosting, as a DAW would see it.
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Loads the first plug-in class in a .vst3 bundle, with all its buses enabled, and prepares it for
// offline processing at this rate and block size. Throws Failure when the bundle is missing or does
// not load.
LoadedPlugin loadPreparedPlugin(const juce::File& bundle, double sampleRate, int blockSize);

} // namespace tesk::render
