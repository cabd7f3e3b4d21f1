/*
 * Runs every test with the XDG data folders in scratch space and JUCE initialised; JUCE shuts down
 * before the scratch folder is deleted.
 */
#include "support/ScratchDataFolders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    const auto scratch = tesk::test::useScratchDataFolders("tesk-tests-");
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    scratch.deleteRecursively();
    return result;
}
