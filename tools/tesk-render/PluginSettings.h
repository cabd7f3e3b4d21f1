#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tesk::render
{

struct ParameterSetting
{
    juce::String key;   // text ID, VST3 number or name
    juce::String value; // in the parameter's own units, as its text field would take it
};

// What to set up before listing, rendering or saving, applied in this order: a saved state, then a
// program, then single parameters (so they win over both).
struct PluginSettings
{
    juce::File stateFile;   // none when it is juce::File()
    juce::String program;   // a program's name or number; empty keeps the current one
    std::vector<ParameterSetting> parameters;
};

// Applies the settings and hands every change to the plug-in's processor; the instance must be
// prepared. Throws Failure for an unknown program or parameter, or a value it cannot take.
void applySettings(juce::AudioPluginInstance& instance, const PluginSettings& settings, int blockSize);

// The index of a program given by name (case-insensitive) or number; throws Failure when unknown.
int findProgram(juce::AudioPluginInstance& instance, const juce::String& nameOrNumber);

// Host changes reach a VST3 processor with its next audio block: runs one silent block so that they
// take effect before a state is saved or the first note is rendered.
void deliverPendingChanges(juce::AudioPluginInstance& instance, int blockSize);

// Re-reads the host's cached parameter values from the plug-in, which also catches the values the
// plug-in changed itself (a program's values, a controller moving a parameter).
void refreshHostView(juce::AudioPluginInstance& instance);

} // namespace tesk::render
