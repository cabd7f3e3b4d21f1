/*
 * Checks how a sample library gives each of the 128 keys a root and two layers, and that it
 * synthesises each sound that has no usable file. The fixture gives every file a different length,
 * so a buffer's numSamples shows which file filled it. The last test calls PianoEngine::prepare
 * repeatedly: the same shared buffers come back while the files stay the same, and new ones arrive
 * only on the prepare after a change.
 */
#include "SampleTestSupport.h"

#include "common/ExactlyEqual.h"
#include "engine/PianoEngine.h"
#include "samples/SampleFolderDiscovery.h"
#include "samples/SampleLibrary.h"
#include "samples/SyntheticSounds.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using tesk::test::ScopedTempFolder;
using tesk::test::writeShortWav;

// Nearest recorded root, from the layout of roots every minor third from 21 to 108.
int expectedRoot(int key)
{
    // Roots are 21, 24, … 108, which makes 30 in all. Key 59 gives (59 - 21 + 1) / 3 = 13, so root
    // 60, and key 62 gives 14, so root 63. Keys below 21 or above 108 clamp to the end roots.
    if (key <= 22)
        return 21;
    if (key >= 107)
        return 108;
    return 21 + 3 * ((key - 21 + 1) / 3);
}

// Files from writeShortWav are read back at 44100 Hz, so a rate of exactly 48000 marks a
// synthesised buffer.
bool isSynthetic(const tesk::SampleBuffer& b)
{
    return tesk::exactlyEqual(b.sampleRate, 48000.0);
}

std::shared_ptr<const tesk::SampleLibrary> libraryFor(const tesk::SampleLocations& locations)
{
    return tesk::loadSampleLibrary(tesk::findSampleFolder(locations));
}

TEST(KeyMap, NoSamplesAnywhereSynthesisesEverySound)
{
    const ScopedTempFolder root;
    const auto library = libraryFor(tesk::test::makeLocationsIn(root.get()));
    std::set<const tesk::SampleBuffer*> soft, hard;
    for (int key = 0; key < 128; ++key)
    {
        SCOPED_TRACE(testing::Message() << "key " << key);
        const auto& slot = library->keySlots[size_t(key)];
        EXPECT_EQ(slot.rootNote, expectedRoot(key));
        ASSERT_NE(slot.softLayer(), nullptr);
        ASSERT_NE(slot.hardLayer(), nullptr);
        EXPECT_EQ(slot.softLayer()->rootNote, slot.rootNote);
        EXPECT_EQ(slot.hardLayer()->rootNote, slot.rootNote);
        EXPECT_TRUE(isSynthetic(*slot.softLayer()));
        EXPECT_EQ(slot.softLayer()->gain, 0.72f / 32767.0f);
        EXPECT_EQ(slot.hardLayer()->gain, 0.92f / 32767.0f);
        soft.insert(slot.softLayer().get());
        hard.insert(slot.hardLayer().get());
    }
    // One distinct buffer per root in each layer: 30 roots.
    EXPECT_EQ(soft.size(), 30u);
    EXPECT_EQ(hard.size(), 30u);

    const auto& keys = library->keySlots;
    for (const auto& [a, b] : { std::pair{ 59, 60 }, std::pair{ 60, 61 }, std::pair{ 0, 22 }, std::pair{ 107, 127 } })
    {
        EXPECT_EQ(keys[size_t(a)].softLayer(), keys[size_t(b)].softLayer()) << a << " and " << b;
        EXPECT_EQ(keys[size_t(a)].hardLayer(), keys[size_t(b)].hardLayer()) << a << " and " << b;
    }
    // Key 22 is the last key served by root 21, and key 23 is the first served by root 24.
    EXPECT_NE(keys[22].softLayer(), keys[23].softLayer());
    // Root 21 serves keys 0 to 22, and nothing else keeps its buffer once loading is done.
    EXPECT_EQ(keys[0].softLayer().use_count(), 23);

    ASSERT_EQ(library->hammerSamples.size(), 3u);
    for (const auto& hammer : library->hammerSamples)
    {
        ASSERT_NE(hammer, nullptr);
        // Each synthetic hammer is 8640 frames long.
        EXPECT_EQ(hammer->numSamples, 8640);
    }
    EXPECT_EQ(library->hammerSamples[1]->left, tesk::makeSyntheticHammer(2)->left);
    ASSERT_NE(library->pedalDownSample, nullptr);
    ASSERT_NE(library->pedalUpSample, nullptr);
    EXPECT_EQ(library->pedalDownSample->left, tesk::makeSyntheticPedal(true)->left);
    EXPECT_EQ(library->pedalUpSample->left, tesk::makeSyntheticPedal(false)->left);

    // The library reports the user folder even when it holds no files.
    EXPECT_EQ(library->sampleFolder, root.get().getChildFile("user/Sabrune Audio/Tesk Piano/Samples"));
}

struct KeyMapWithFiles : ::testing::Test
{
    ScopedTempFolder root;
    tesk::SampleLocations locations = tesk::test::makeLocationsIn(root.get());
    juce::File samples = locations.userSupport.getChildFile("Sabrune Audio/Tesk Piano/Samples");

    // Only v1 files are written, so every hard layer must be synthesised.
    KeyMapWithFiles()
    {
        // Soft layers only, each a different length so that the file behind a buffer is known.
        for (int r = 21; r <= 108; r += 3)
            writeShortWav(samples.getChildFile(juce::String::formatted("note_%03d_v1.wav", r)), 100 + r);
        writeShortWav(samples.getChildFile("note_061_v1.wav"), 50); // not a root: never read
        // With hammer_2 absent, index 1 has to come out as the synthetic hammer 2.
        writeShortWav(samples.getChildFile("hammer_1.wav"), 11);
        writeShortWav(samples.getChildFile("hammer_3.wav"), 13);
        writeShortWav(samples.getChildFile("pedal_down.wav"), 8); // too short: synthesised instead
        writeShortWav(samples.getChildFile("pedal_up.wav"), 20);
    }
};

TEST_F(KeyMapWithFiles, EachMissingOrUnusableFileIsReplacedOnItsOwn)
{
    const auto library = libraryFor(locations);

    ASSERT_EQ(library->sampleFolder, samples);
    for (int key = 0; key < 128; ++key)
    {
        SCOPED_TRACE(testing::Message() << "key " << key);
        const auto& slot = library->keySlots[size_t(key)];
        EXPECT_EQ(slot.softLayer()->sampleRate, 44100.0);
        EXPECT_EQ(slot.softLayer()->numSamples, 100 + slot.rootNote);
        EXPECT_EQ(slot.softLayer()->rootNote, slot.rootNote);
        EXPECT_TRUE(isSynthetic(*slot.hardLayer()));
    }
    // Key 61 takes root 60's file, with 100 + 60 = 160 frames, and not the 50-frame note_061.
    EXPECT_EQ(library->keySlots[61].rootNote, 60);
    EXPECT_EQ(library->keySlots[61].softLayer()->numSamples, 160);

    ASSERT_EQ(library->hammerSamples.size(), 3u);
    EXPECT_EQ(library->hammerSamples[0]->numSamples, 11);
    EXPECT_EQ(library->hammerSamples[1]->left, tesk::makeSyntheticHammer(2)->left);
    EXPECT_EQ(library->hammerSamples[2]->numSamples, 13);
    // Hammers and pedals read from files are all given root 60.
    for (const auto& hammer : library->hammerSamples)
        EXPECT_EQ(hammer->rootNote, 60);

    EXPECT_EQ(library->pedalDownSample->left, tesk::makeSyntheticPedal(true)->left);
    EXPECT_EQ(library->pedalUpSample->numSamples, 20);
    EXPECT_EQ(library->pedalUpSample->rootNote, 60);
}

// The second prepare uses a different rate, yet the buffers stay the very same pointers.
TEST_F(KeyMapWithFiles, APrepareKeepsTheSoundsUntilTheFilesChangeAndThenTakesTheNewOnes)
{
    tesk::PianoEngine engine{ locations };
    engine.prepare(48000.0);
    const auto keysBefore = engine.keySlots;
    const auto hammersBefore = engine.hammerSamples;
    const auto pedalDownBefore = engine.pedalDownSample;
    const auto folderBefore = engine.sampleFolder;

    // Nothing changed: the very same sounds.
    engine.prepare(44100.0);
    for (size_t key = 0; key < keysBefore.size(); ++key)
    {
        EXPECT_EQ(engine.keySlots[key].softLayer(), keysBefore[key].softLayer());
        EXPECT_EQ(engine.keySlots[key].hardLayer(), keysBefore[key].hardLayer());
    }
    EXPECT_EQ(engine.hammerSamples, hammersBefore);
    EXPECT_EQ(engine.pedalDownSample, pedalDownBefore);

    // Files changed since: the engine plays what it has until it is prepared again, then the new set.
    writeShortWav(samples.getChildFile("note_060_v1.wav"), 300);
    writeShortWav(samples.getChildFile("hammer_2.wav"), 12);
    writeShortWav(samples.getChildFile("pedal_down.wav"), 30);
    EXPECT_EQ(engine.keySlots[60].softLayer(), keysBefore[60].softLayer());
    engine.prepare(44100.0);
    EXPECT_EQ(engine.keySlots[60].softLayer()->numSamples, 300);
    EXPECT_EQ(engine.hammerSamples[1]->numSamples, 12);
    EXPECT_EQ(engine.pedalDownSample->numSamples, 30);
    EXPECT_EQ(engine.sampleFolder, folderBefore);
    // The sounds held before are untouched.
    EXPECT_EQ(keysBefore[60].softLayer()->numSamples, 160);
}

} // namespace
