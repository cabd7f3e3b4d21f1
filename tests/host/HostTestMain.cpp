#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
// The plug-in prepares its data folder through XDG_DATA_HOME and XDG_DATA_DIRS when it is
// instantiated, here and in every tesk-render process the tests start (they inherit the
// environment): both point into a scratch folder so the real home and system stay untouched.
juce::File makeScratchDataFolders()
{
    auto root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                    .getNonexistentChildFile("tesk-host-tests-", "", false);
    const auto user = root.getChildFile("user-data");
    const auto system = root.getChildFile("system-data");
    user.createDirectory();
    system.createDirectory();
    setenv("XDG_DATA_HOME", user.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_DIRS", system.getFullPathName().toRawUTF8(), 1);
    return root;
}
} // namespace

int main(int argc, char** argv)
{
    const auto scratch = makeScratchDataFolders();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    scratch.deleteRecursively();
    return result;
}
