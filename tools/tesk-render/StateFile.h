#pragma once

#include "OutputFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tesk::render
{

// A state file holds what the host saves for an instance, written as readable XML: for a VST3,
// JUCE's "VST3PluginState" XML with the plug-in's component and controller chunks inside; for an
// LV2, an "LV2PluginState" element holding the LV2 state's Turtle text.
void saveStateFile(juce::AudioPluginInstance& instance, OutputFile& output);

// Throws Failure when the file is missing or is not a saved plug-in state.
void loadStateFile(juce::AudioPluginInstance& instance, const juce::File& file);

// The plug-in's own chunk (the VST3 component chunk, or the string a JUCE plug-in's LV2 wrapper
// keeps its state in) decoded as XML, when the plug-in stores its state the way JUCE plug-ins
// usually do (XML wrapped by copyXmlToBinary); otherwise nullptr. This is the plug-in's own view of
// its values, including those it changed itself, which the host's parameter cache can miss.
std::unique_ptr<juce::XmlElement> pluginStateXml(juce::AudioPluginInstance& instance);

} // namespace tesk::render
