// The first use's copy of the samples out of the bundle, killed at any moment, leaves each file
// whole or absent and the folder unusable until the set is complete; the next start completes it.
#include "SampleTestSupport.h"

#include "common/KillSafeFile.h"
#include "samples/SampleFolderDiscovery.h"
#include "support/KilledWriters.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tesk
{
namespace
{

TEST(KillSafeCopy, ACopyKilledAtAnyMomentLeavesWholeFilesAndTheNextStartCompletesIt)
{
    constexpr int rounds = 30;
    test::ScopedTempFolder root;
    const auto locations = test::makeLocationsIn(root.get());
    const juce::StringArray names{"hammer_1.wav", "note_060_v1.wav", "note_063_v1.wav", "pedal_up.wav"};
    for (const auto& name : names)
        test::writeShortWav(locations.bundleSamples.getChildFile(name), 400000);
    const auto copied = locations.userSupport.getChildFile("Sabrune Audio/Tesk Piano/Samples");

    int leftBehind = 0;
    test::killWritersRepeatedly(
        rounds, 30000,
        [&]
        {
            // A first start, again and again: the folder is made unusable (its probe file goes
            // first), then emptied, then filled.
            copied.getChildFile("note_060_v1.wav").deleteFile();
            for (const auto& name : names)
                copied.getChildFile(name).deleteFile();
            findSampleFolder(locations);
        },
        [&](int round)
        {
            bool complete = true;
            for (const auto& name : names)
            {
                const auto file = copied.getChildFile(name);
                if (!file.existsAsFile())
                    complete = false;
                else
                    EXPECT_TRUE(file.hasIdenticalContentTo(locations.bundleSamples.getChildFile(name)))
                        << name << " in round " << round;
            }
            EXPECT_TRUE(complete || !isUsableSampleFolder(copied)) << "round " << round;
            const auto strays = KillSafeFile::temporaryFilesIn(copied);
            EXPECT_LE(strays.size(), 1) << "round " << round;
            leftBehind += strays.size();

            EXPECT_EQ(findSampleFolder(locations), copied);
            for (const auto& name : names)
                EXPECT_TRUE(copied.getChildFile(name).hasIdenticalContentTo(
                    locations.bundleSamples.getChildFile(name)));
            EXPECT_TRUE(KillSafeFile::temporaryFilesIn(copied).isEmpty()) << "round " << round;
        });
    std::cout << leftBehind << " of " << rounds << " kills left a temporary file\n";
}

} // namespace
} // namespace tesk
