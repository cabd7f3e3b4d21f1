#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace tesk::test
{

// Every processor prepares its data folders at its first prepareToPlay, found through XDG_DATA_HOME
// and XDG_DATA_DIRS. Pointing both into a fresh scratch folder keeps the real home and system
// folders untouched; the caller deletes the returned folder when done.
inline juce::File useScratchDataFolders(const juce::String& prefix)
{
    // A random name, for the reason ScopedTempFolder gives.
    const auto root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile(prefix + juce::Uuid().toString(), "", false);
    const auto user = root.getChildFile("user-data");
    const auto system = root.getChildFile("system-data");
    user.createDirectory();
    system.createDirectory();
    setenv("XDG_DATA_HOME", user.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_DIRS", system.getFullPathName().toRawUTF8(), 1);
    return root;
}

} // namespace tesk::test
