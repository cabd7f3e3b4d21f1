/*
 * Tests findSampleFolder, findMakerFolder and isUsableSampleFolder against temporary support and
 * bundle folders built by makeLocationsIn. Most tests lay out some folders, call findSampleFolder,
 * and then check which Samples folder comes back and what was created or copied along the way.
 * Together they fix an order of choice. A usable system-wide Samples folder under either maker
 * spelling comes first, then the product's own folder, filled from the bundle with the files it
 * lacks by name. The bundle itself is used only when nothing can be copied. The fixture owns the
 * temporary root, so each test starts from an empty tree.
 */
#include "SampleTestSupport.h"

#include "samples/SampleFolderDiscovery.h"

#include <gtest/gtest.h>

namespace
{
using tesk::test::ScopedTempFolder;

// The four names the copy must carry over; fillBundle also adds a text file and a directory named
// like a sample, and neither may arrive.
const char* const bundleFiles[] = { "note_060_v1.wav", "note_060_v2.wav", "hammer_1.wav", "pedal_up.wav" };

// The description must match byte for byte, including the CRLF line ends and the version string
// joined in by the preprocessor; sizeof counts the closing NUL once, hence the minus one in the
// size check below.
const char expectedProductInfo[] = "{\r\n"
                                   "  \"product\": \"Tesk Piano\",\r\n"
                                   "  \"vendor\": \"Sabrune Audio\",\r\n"
                                   "  \"version\": \"" TESK_VERSION_STRING "\",\r\n"
                                   "  \"format\": [\"VST3\", \"Standalone\"]\r\n"
                                   "}\r\n";

struct DiscoveryTest : ::testing::Test
{
    ScopedTempFolder root;
    // Every location comes from the temporary root, so the folders a test creates are the only
    // ones findSampleFolder can see.
    tesk::SampleLocations locations = tesk::test::makeLocationsIn(root.get());

    // The expected product folder under the maker folder spelled with a space, on the user side
    // and on the system side.
    juce::File userProduct() const { return locations.userSupport.getChildFile("Sabrune Audio/Tesk Piano"); }
    juce::File systemProduct() const { return locations.systemSupport.getChildFile("Sabrune Audio/Tesk Piano"); }

    // The copy machinery does not decode, so each file only needs recognisable bytes.
    void fillBundle()
    {
        locations.bundleSamples.createDirectory();
        for (const char* name : bundleFiles)
            locations.bundleSamples.getChildFile(name).replaceWithText(juce::String("bundle ") + name);
        locations.bundleSamples.getChildFile("readme.txt").replaceWithText("not a sample");
        locations.bundleSamples.getChildFile("nested.wav").createDirectory();
    }
};

// The system support folder exists but holds no maker folder, so the product goes to the user
// side, and the system side must stay without one.
TEST_F(DiscoveryTest, FirstRunCopiesTheBundleIntoTheUsersProductFolder)
{
    locations.systemSupport.createDirectory();
    fillBundle();

    const auto found = tesk::findSampleFolder(locations);

    EXPECT_EQ(found, userProduct().getChildFile("Samples"));
    EXPECT_TRUE(userProduct().getChildFile("Presets").isDirectory());
    for (const char* name : bundleFiles)
        EXPECT_EQ(found.getChildFile(name).loadFileAsString(), juce::String("bundle ") + name) << name;
    // Only the sample files arrive: readme.txt and the directory nested.wav must both be left out.
    EXPECT_FALSE(found.getChildFile("readme.txt").exists());
    EXPECT_FALSE(found.getChildFile("nested.wav").exists());

    juce::MemoryBlock info;
    ASSERT_TRUE(userProduct().getChildFile("product_info.json").loadFileAsData(info));
    EXPECT_EQ(info.toString(), juce::String(expectedProductInfo));
    // Rules out extra bytes, such as a trailing NUL, that the string comparison above could miss.
    EXPECT_EQ(info.getSize(), sizeof(expectedProductInfo) - 1);
    EXPECT_FALSE(locations.systemSupport.getChildFile("Sabrune Audio").exists());
}

// An existing maker folder on the system side is enough to put the product there, and then the
// user support folder is never created.
TEST_F(DiscoveryTest, AnExistingSystemMakerFolderHoldsTheProduct)
{
    locations.systemSupport.getChildFile("Sabrune Audio").createDirectory();
    fillBundle();

    const auto found = tesk::findSampleFolder(locations);

    EXPECT_EQ(found, systemProduct().getChildFile("Samples"));
    EXPECT_TRUE(systemProduct().getChildFile("Presets").isDirectory());
    EXPECT_TRUE(found.getChildFile("note_060_v1.wav").existsAsFile());
    EXPECT_TRUE(systemProduct().getChildFile("product_info.json").existsAsFile());
    EXPECT_FALSE(locations.userSupport.exists());
}

// Once the product's Samples folder is usable, a second call returns it without copying anything:
// a new bundle file is not copied and a changed one does not overwrite the first copy.
TEST_F(DiscoveryTest, SecondRunCopiesNothing)
{
    fillBundle();
    const auto first = tesk::findSampleFolder(locations);
    locations.bundleSamples.getChildFile("hammer_2.wav").replaceWithText("new in the bundle");
    locations.bundleSamples.getChildFile("hammer_1.wav").replaceWithText("changed in the bundle");

    EXPECT_EQ(tesk::findSampleFolder(locations), first);
    EXPECT_FALSE(first.getChildFile("hammer_2.wav").exists());
    EXPECT_EQ(first.getChildFile("hammer_1.wav").loadFileAsString(), "bundle hammer_1.wav");
}

// The hand-made Samples folder lacks note_060_v1.wav, so it is not usable and the copy runs, but
// each name already present keeps the user's own content.
TEST_F(DiscoveryTest, OnlyFilesMissingByNameAreCopied)
{
    fillBundle();
    const auto samples = userProduct().getChildFile("Samples");
    samples.createDirectory();
    samples.getChildFile("note_060_v2.wav").replaceWithText("the user's own");
    samples.getChildFile("hammer_1.wav").replaceWithText("the user's own");

    EXPECT_EQ(tesk::findSampleFolder(locations), samples);
    EXPECT_EQ(samples.getChildFile("note_060_v1.wav").loadFileAsString(), "bundle note_060_v1.wav");
    EXPECT_EQ(samples.getChildFile("pedal_up.wav").loadFileAsString(), "bundle pedal_up.wav");
    EXPECT_EQ(samples.getChildFile("note_060_v2.wav").loadFileAsString(), "the user's own");
    EXPECT_EQ(samples.getChildFile("hammer_1.wav").loadFileAsString(), "the user's own");
}

// product_info.json is written only when it is absent.
TEST_F(DiscoveryTest, AnExistingDescriptionIsNeverRewritten)
{
    const auto info = userProduct().getChildFile("product_info.json");
    userProduct().createDirectory();
    info.replaceWithText("edited by hand");

    tesk::findSampleFolder(locations);

    EXPECT_EQ(info.loadFileAsString(), "edited by hand");
}

// Only the spelling without a space exists, so the product goes under it and no folder with the
// spaced spelling is made.
TEST_F(DiscoveryTest, TheSpellingWithoutSpaceIsUsedWhenItIsTheOnlyOne)
{
    const auto userMaker = locations.userSupport.getChildFile("SabruneAudio");
    userMaker.createDirectory();

    const auto found = tesk::findSampleFolder(locations);

    EXPECT_EQ(found, userMaker.getChildFile("Tesk Piano/Samples"));
    EXPECT_TRUE(userMaker.getChildFile("Tesk Piano/product_info.json").existsAsFile());
    EXPECT_FALSE(locations.userSupport.getChildFile("Sabrune Audio").exists());
}

// A system Samples folder holding just the probe file wins over a full bundle: its single file
// shows nothing was copied into it.
TEST_F(DiscoveryTest, SystemWideSamplesArePreferredAndNothingIsCopied)
{
    const auto systemSamples = systemProduct().getChildFile("Samples");
    systemSamples.createDirectory();
    systemSamples.getChildFile("note_060_v1.wav").replaceWithText("system");
    fillBundle();

    EXPECT_EQ(tesk::findSampleFolder(locations), systemSamples);
    EXPECT_EQ(systemSamples.getNumberOfChildFiles(juce::File::findFiles), 1);
    EXPECT_FALSE(locations.userSupport.exists());
}

TEST_F(DiscoveryTest, SamplesUnderTheOtherSystemSpellingAreFoundWhenTheProductFolderHasNone)
{
    // The first spelling exists (so the product folder is made there) but the samples were
    // installed under the second.
    locations.systemSupport.getChildFile("Sabrune Audio").createDirectory();
    const auto installed = locations.systemSupport.getChildFile("SabruneAudio/Tesk Piano/Samples");
    installed.createDirectory();
    installed.getChildFile("note_060_v1.wav").replaceWithText("system");

    EXPECT_EQ(tesk::findSampleFolder(locations), installed);
    // The product folder is still set up under the spaced spelling, even though the samples
    // returned are the ones installed under the other.
    EXPECT_TRUE(systemProduct().getChildFile("Samples").isDirectory());
}

TEST_F(DiscoveryTest, TheBundleIsReadInPlaceWhenNothingCanBeCopied)
{
    fillBundle();
    // A file where the product's sample folder should be: nothing can be copied there.
    userProduct().createDirectory();
    // A plain file named Samples blocks the folder, so the copy cannot happen and the bundle's own
    // folder is returned.
    userProduct().getChildFile("Samples").replaceWithText("in the way");

    EXPECT_EQ(tesk::findSampleFolder(locations), locations.bundleSamples);
}

// The bundle folder is never created here; the result is still the user product's Samples folder,
// created and empty.
TEST_F(DiscoveryTest, NoSamplesAnywhereGivesTheEmptyProductFolder)
{
    const auto found = tesk::findSampleFolder(locations);

    EXPECT_EQ(found, userProduct().getChildFile("Samples"));
    EXPECT_TRUE(found.isDirectory());
    EXPECT_EQ(found.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}

TEST_F(DiscoveryTest, MakerFolderChoice)
{
    struct Case
    {
        const char* name;
        // Which spellings exist beforehand, whether findMakerFolder may create, the expected
        // folder name, and whether the spaced folder must exist afterwards.
        bool withSpace, withoutSpace, create;
        const char* expected;
        bool created;
    };
    const Case cases[] = {
        { "neither, looking", false, false, false, "Sabrune Audio", false },
        { "neither, creating", false, false, true, "Sabrune Audio", true },
        { "both", true, true, false, "Sabrune Audio", false },
        { "without space only", false, true, false, "SabruneAudio", false },
        { "without space only, creating", false, true, true, "SabruneAudio", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScopedTempFolder parent;
        if (c.withSpace)
            (parent / "Sabrune Audio").createDirectory();
        if (c.withoutSpace)
            (parent / "SabruneAudio").createDirectory();

        EXPECT_EQ(tesk::findMakerFolder(parent.get(), c.create), parent / c.expected);
        // Only checked when the spaced folder was not made beforehand, since otherwise it exists
        // whatever the call did; in "without space only, creating" the existing spelling is used,
        // so nothing new appears.
        if (!c.withSpace)
        {
            EXPECT_EQ((parent / "Sabrune Audio").isDirectory(), c.created);
        }
    }

    // A parent that does not exist is not created when only looking.
    const ScopedTempFolder scratch;
    const auto missing = scratch / "missing";
    EXPECT_EQ(tesk::findMakerFolder(missing, false), missing.getChildFile("Sabrune Audio"));
    EXPECT_FALSE(missing.exists());
    // With create set, the missing parent is made too, along with the maker folder.
    EXPECT_EQ(tesk::findMakerFolder(missing, true), missing.getChildFile("Sabrune Audio"));
    EXPECT_TRUE(missing.getChildFile("Sabrune Audio").isDirectory());
}

// A folder is usable only if note_060_v1.wav is a regular file in it: other notes do not count, a
// directory of that name does not count, and neither a plain file nor a missing path qualifies.
TEST_F(DiscoveryTest, UsableFolderNeedsTheSoftMiddleC)
{
    const auto complete = root / "complete";
    const auto withoutProbe = root / "withoutProbe";
    const auto probeIsFolder = root / "probeIsFolder";
    // juce::File::create makes the parent folders, so each probe folder exists holding just these
    // entries.
    complete.getChildFile("note_060_v1.wav").create();
    withoutProbe.getChildFile("note_060_v2.wav").create();
    withoutProbe.getChildFile("note_063_v1.wav").create();
    probeIsFolder.getChildFile("note_060_v1.wav").createDirectory();
    (root / "aFile").create();

    EXPECT_TRUE(tesk::isUsableSampleFolder(complete));
    EXPECT_FALSE(tesk::isUsableSampleFolder(withoutProbe));
    EXPECT_FALSE(tesk::isUsableSampleFolder(probeIsFolder));
    EXPECT_FALSE(tesk::isUsableSampleFolder(root / "aFile"));
    EXPECT_FALSE(tesk::isUsableSampleFolder(root / "nothing"));
}

} // namespace
