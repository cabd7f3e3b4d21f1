#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tesk::render
{

// Where a hosted parameter comes from. A JUCE plug-in's VST3 wrapper adds a bypass switch, a program
// selector and (with MIDI-controller emulation) one parameter per channel and controller.
enum class ParameterOrigin
{
    plugin,
    bypass,
    program,
    midiController
};

struct HostedParameter
{
    juce::AudioProcessorParameter* parameter = nullptr;
    juce::String id; // the plug-in's own text ID where it can be recovered, else the VST3 number
    ParameterOrigin origin = ParameterOrigin::plugin;
};

// All parameters the host sees, in the host's order, with their origin and best-known ID.
std::vector<HostedParameter> catalogueParameters(juce::AudioPluginInstance& instance);

// The VST3 parameter number JUCE's wrapper derives from a text parameter ID.
juce::uint32 vst3IdForJuceParameterId(const juce::String& parameterId);

// Finds a parameter in a catalogue by the plug-in's text ID, its VST3 number or its name
// (case-insensitive). Returns nullptr when nothing matches; wrapper parameters match by name or
// number only. Building the catalogue saves and decodes the plug-in's state, so look up many keys
// in one catalogue.
juce::AudioProcessorParameter* findParameter(const std::vector<HostedParameter>& catalogue, const juce::String& key);

} // namespace tesk::render
