#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tesk::render
{

// The URI of the plug-in an LV2 bundle holds: JUCE's LV2 hosting finds plug-ins by URI, not by
// folder. Throws Failure when the bundle declares no plug-in, or when one of the folders JUCE
// always searches holds another bundle with the same URI: lilv keeps the first bundle it finds
// for a URI, so that other copy would be loaded in this one's place.
juce::String lv2PluginUri(const juce::File& bundle, const juce::FileSearchPath& alwaysSearched);

} // namespace tesk::render
