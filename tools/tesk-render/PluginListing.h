#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tesk::render
{

// Writes what a host sees of the plug-in: identity, buses, its own parameters with their ranges,
// default and current texts, the wrapper's extra parameters by count, and the programs.
juce::String describePlugin(juce::AudioPluginInstance& instance, const juce::PluginDescription& description);

} // namespace tesk::render
