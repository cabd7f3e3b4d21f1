// A user preset saved by a process that is killed at any moment is the old preset or the new one,
// and what the killed writer left behind is gone after the next save.
#include "common/KillSafeFile.h"
#include "core/UserPresetLibrary.h"
#include "support/KilledWriters.h"
#include "support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tesk
{
namespace
{

juce::StringArray everyName(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        names.add(file.getFileName());
    return names;
}

TEST(KillSafeSaves, APresetSaveKilledAtAnyMomentLeavesTheOldOrTheNewPresetAndNoLitter)
{
    constexpr int rounds = 40;
    test::ScopedTempFolder folder;
    const UserPresetLibrary library(folder.get());
    // Large enough that a write takes a while, so that many kills land in the middle of one.
    const auto oldText = juce::String::repeatedString("<old/>", 200000);
    const auto newText = juce::String::repeatedString("<new/>", 200000);
    ASSERT_TRUE(library.write("Grand", oldText));

    int leftBehind = 0;
    test::killWritersRepeatedly(
        rounds, 20000,
        [&]
        {
            library.write("Grand", newText);
            library.write("Grand", oldText);
        },
        [&](int round)
        {
            const auto text = library.fileFor("Grand").loadFileAsString();
            EXPECT_TRUE(text == oldText || text == newText) << "round " << round << ": " << text.length();
            const auto strays = KillSafeFile::temporaryFilesIn(folder.get());
            EXPECT_LE(strays.size(), 1) << "round " << round;
            leftBehind += strays.size();

            ASSERT_TRUE(library.write("Grand", newText));
            const auto names = everyName(folder.get());
            EXPECT_EQ(names, juce::StringArray{"Grand.tpreset"})
                << "round " << round << ": " << names.joinIntoString(", ");
        });
    // Not a check: how often a kill caught a write half done, which the checks above then saw.
    std::cout << leftBehind << " of " << rounds << " kills left a temporary file\n";
}

TEST(KillSafeSaves, TemporaryFilesOfRunningWritersAndOtherFilesAreKept)
{
    test::ScopedTempFolder folder;
    const auto running = folder / (".Grand.tpreset.tmp-" + juce::String(getppid()) + "-0");
    const auto own = folder / (".Grand.tpreset.tmp-" + juce::String(getpid()) + "-7");
    const auto lookAlikes = {folder / ".tmp-12", folder / "Grand.tpreset.tmp-1-1", folder / ".x.tmp-abc-1",
                             folder / "Soft.tpreset"};
    for (const auto& file : {running, own})
        ASSERT_TRUE(file.replaceWithText("in use"));
    for (const auto& file : lookAlikes)
        ASSERT_TRUE(file.replaceWithText("not ours"));

    KillSafeFile::removeAbandonedIn(folder.get());
    EXPECT_TRUE(running.existsAsFile());
    EXPECT_TRUE(own.existsAsFile());
    for (const auto& file : lookAlikes)
        EXPECT_TRUE(file.existsAsFile()) << file.getFileName();
}

} // namespace
} // namespace tesk
