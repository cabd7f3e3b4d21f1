#include "samples/SampleLocations.h"

namespace tesk
{

namespace
{
#if !JUCE_MAC
// The XDG base-directory rules: unset, empty or relative paths fall back to the defaults.
juce::File userDataFolder()
{
    const auto path = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    if (juce::File::isAbsolutePath(path))
        return juce::File(path);
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share");
}

juce::File systemDataFolder()
{
    auto dirs = juce::StringArray::fromTokens(juce::SystemStats::getEnvironmentVariable("XDG_DATA_DIRS", {}),
                                              ":", {});
    dirs.removeEmptyStrings();
    if (!dirs.isEmpty() && juce::File::isAbsolutePath(dirs[0]))
        return juce::File(dirs[0]);
    return juce::File("/usr/local/share");
}
#endif
} // namespace

SampleLocations SampleLocations::forThisMachine()
{
    SampleLocations locations;
#if JUCE_MAC
    locations.systemSupport = juce::File("/Library/Application Support");
    locations.userSupport = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                                .getChildFile("Application Support");
#else
    locations.systemSupport = systemDataFolder();
    locations.userSupport = userDataFolder();
#endif
    locations.bundleSamples =
        bundleSamplesFor(juce::File::getSpecialLocation(juce::File::currentExecutableFile));
    return locations;
}

// The module binary sits in Contents/MacOS on macOS and in Contents/<architecture>-linux on
// Linux; either way its parent's parent is the bundle's Contents folder.
juce::File SampleLocations::bundleSamplesFor(const juce::File& moduleBinary)
{
    return moduleBinary.getParentDirectory().getParentDirectory().getChildFile("Resources/Samples");
}

} // namespace tesk
