#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
// Every instance built by a test searches its data folders through XDG_DATA_HOME and
// XDG_DATA_DIRS; pointing both into a scratch folder keeps the real home and system untouched.
juce::File makeScratchDataFolders()
{
    auto root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                    .getNonexistentChildFile("tesk-tests-", "", false);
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
