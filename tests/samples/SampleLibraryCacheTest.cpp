#include "SampleTestSupport.h"

#include "engine/PianoEngine.h"
#include "samples/SampleLibraryCache.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using tesk::test::ScopedTempFolder;
using tesk::test::writeShortWav;

// An installed folder with the soft middle C and one hammer; every other sound is synthetic.
struct InstalledFolder : ::testing::Test
{
    ScopedTempFolder root;
    tesk::SampleLocations locations = tesk::test::makeLocationsIn(root.get());
    // The path findSampleFolder picks on the user side when no maker folder exists, so writing
    // here installs the set before any engine looks.
    juce::File samples = locations.userSupport.getChildFile("Sabrune Audio/Tesk Piano/Samples");

    InstalledFolder()
    {
        // note_060_v1.wav is the probe that makes the folder usable; every other sound falls back
        // to a synthetic one.
        writeShortWav(samples.getChildFile("note_060_v1.wav"), 100);
        writeShortWav(samples.getChildFile("hammer_1.wav"), 40);
    }
};

TEST_F(InstalledFolder, EnginesOfOneFolderPlayTheSameBufferObjects)
{
    // Different sample rates are passed to prepare, yet the buffers must still be shared.
    tesk::PianoEngine first{locations}, second{locations};
    first.prepare(48000.0);
    second.prepare(44100.0);

    ASSERT_EQ(first.keySlots[60].softLayer()->numSamples, 100);
    for (size_t key = 0; key < 128; ++key)
    {
        EXPECT_EQ(first.keySlots[key].softLayer(), second.keySlots[key].softLayer()) << key;
        EXPECT_EQ(first.keySlots[key].hardLayer(), second.keySlots[key].hardLayer()) << key;
    }
    EXPECT_EQ(first.hammerSamples, second.hammerSamples);
    EXPECT_EQ(first.pedalDownSample, second.pedalDownSample);
    EXPECT_EQ(first.pedalUpSample, second.pedalUpSample);
    EXPECT_EQ(tesk::sharedSampleLibrary(locations)->keySlots[60].softLayer(), first.keySlots[60].softLayer());
}

// Each change to the set's files gives the next instance a library of its own, while the one
// already playing keeps every buffer it had.
TEST_F(InstalledFolder, AChangedFileGivesTheNextInstanceANewLibrary)
{
    const std::pair<const char*, std::function<void(const juce::File&)>> changes[] = {
        {"a file replaced by a longer one",
         [](const juce::File& f) { writeShortWav(f.getChildFile("note_060_v1.wav"), 130); }},
        {"a file added", [](const juce::File& f) { writeShortWav(f.getChildFile("note_060_v2.wav"), 70); }},
        {"a file removed", [](const juce::File& f) { f.getChildFile("hammer_1.wav").deleteFile(); }},
        {"a file touched",
         [](const juce::File& f)
         {
             // Only the modification time moves; the content stays the same, and this alone must
             // still count as a change.
             f.getChildFile("note_060_v1.wav")
                 .setLastModificationTime(juce::Time::getCurrentTime() + juce::RelativeTime::hours(1));
         }},
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        tesk::PianoEngine playing{locations};
        playing.prepare(48000.0);
        // Copies of the slot pointers, kept so the playing engine can be compared with them after
        // the change.
        const auto before = playing.keySlots;
        const auto hammersBefore = playing.hammerSamples;
        const auto lengthBefore = before[60].softLayer()->numSamples;

        change(samples);
        tesk::PianoEngine next{locations};
        next.prepare(48000.0);

        EXPECT_NE(tesk::sharedSampleLibrary(locations)->keySlots[60].softLayer(), before[60].softLayer());
        for (size_t key = 0; key < 128; ++key)
            EXPECT_EQ(playing.keySlots[key].softLayer(), before[key].softLayer());
        EXPECT_EQ(playing.hammerSamples, hammersBefore);
        // The old buffer keeps its length, so it was not rewritten in place when the file grew.
        EXPECT_EQ(playing.keySlots[60].softLayer()->numSamples, lengthBefore);
    }
}

TEST_F(InstalledFolder, TheLibraryAndItsStandInsGoWithTheLastInstance)
{
    std::weak_ptr<const tesk::SampleLibrary> library;
    std::weak_ptr<tesk::SampleBuffer> recorded, synthetic;
    {
        auto first = std::make_unique<tesk::PianoEngine>(locations);
        auto second = std::make_unique<tesk::PianoEngine>(locations);
        first->prepare(48000.0);
        second->prepare(48000.0);
        library = tesk::sharedSampleLibrary(locations);
        recorded = first->keySlots[60].softLayer();
        synthetic = first->keySlots[60].hardLayer();

        first.reset();
        EXPECT_FALSE(library.expired());
        EXPECT_FALSE(synthetic.expired());
    }
    EXPECT_TRUE(library.expired());
    EXPECT_TRUE(recorded.expired());
    EXPECT_TRUE(synthetic.expired());
}

TEST_F(InstalledFolder, FoldersOfTheSameSoundsShareTheSyntheticStandIns)
{
    const ScopedTempFolder otherRoot;
    const auto other = tesk::test::makeLocationsIn(otherRoot.get());
    const auto a = tesk::sharedSampleLibrary(locations), b = tesk::sharedSampleLibrary(other);

    EXPECT_NE(a, b);
    EXPECT_NE(a->keySlots[60].softLayer(), b->keySlots[60].softLayer()); // a recording, a stand-in
    EXPECT_EQ(a->keySlots[60].hardLayer(), b->keySlots[60].hardLayer());
    EXPECT_EQ(a->pedalUpSample, b->pedalUpSample);
}

TEST(SampleLibraryConstruction, AnEngineTouchesNoFolderUntilItIsPrepared)
{
    const ScopedTempFolder root;
    const auto locations = tesk::test::makeLocationsIn(root.get());
    tesk::PianoEngine engine{locations};

    EXPECT_FALSE(engine.samplesLoaded);
    EXPECT_EQ(engine.keySlots[60].softLayer(), nullptr);
    // Constructing the engine creates nothing under the root; only prepare runs the folder
    // discovery that writes product_info.json.
    EXPECT_EQ(root.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);

    engine.prepare(48000.0);
    EXPECT_TRUE(engine.samplesLoaded);
    EXPECT_TRUE(
        locations.userSupport.getChildFile("Sabrune Audio/Tesk Piano/product_info.json").existsAsFile());
}

} // namespace
