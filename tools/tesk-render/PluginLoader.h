#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tesk::render
{

// A plug-in loaded from its bundle through JUCE's VST3 or LV2 hosting, as a DAW would see it.
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// An .lv2 bundle is loaded through JUCE's LV2 hosting; anything else is taken for a VST3 bundle.
bool isLv2Bundle(const juce::File& bundle);

// Whether an instance came through JUCE's LV2 hosting (whose parameter IDs and saved state differ
// from the VST3 hosting's).
bool isLv2Instance(juce::AudioPluginInstance& instance);

// Loads the first plug-in in a .vst3 or .lv2 bundle, with all its buses enabled, and prepares it for
// offline processing at this rate and block size. Throws Failure when the bundle is missing or does
// not load.
LoadedPlugin loadPreparedPlugin(const juce::File& bundle, double sampleRate, int blockSize);

} // namespace tesk::render
