#pragma once

#include <juce_core/juce_core.h>

namespace tesk
{

// The folders the sample search starts from. The plug-in uses forThisMachine(); tests hand in
// temporary folders so that they never touch the real home or system folders.
struct SampleLocations
{
    juce::File systemSupport; // "/Library/Application Support" on macOS, the first XDG data dir on Linux
    juce::File userSupport;   // ~/Library/Application Support on macOS, the XDG data home on Linux
    juce::File bundleSamples; // the plug-in bundle's own Contents/Resources/Samples

    static SampleLocations forThisMachine();
    // The samples folder of the bundle whose module binary this is.
    static juce::File bundleSamplesFor(const juce::File& moduleBinary);
};

} // namespace tesk
