#pragma once

#include <juce_core/juce_core.h>

namespace tesk::test
{

// A fresh folder under the system's temporary folder, deleted with everything in it at the end.
// Its name is random: test programs running side by side (ctest -j, other checkouts) probing the
// same numbered names could otherwise share a folder, and one would delete it under the other.
class ScopedTempFolder
{
public:
    ScopedTempFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("tesk-test-" + juce::Uuid().toString(), "", false))
    {
        folder.createDirectory();
    }

    ~ScopedTempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const { return folder; }
    juce::File operator/(const juce::String& child) const { return folder.getChildFile(child); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE(ScopedTempFolder)
};

} // namespace tesk::test
