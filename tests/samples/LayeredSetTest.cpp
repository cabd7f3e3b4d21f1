// Sets of more than two velocity layers, stored as 16-bit files with their levels beside them:
// which layers each key gets, what is held in memory and what streams, and how levels.txt is read.

#include "SampleTestSupport.h"

#include "samples/SampleLibrary.h"
#include "samples/SetLevels.h"
#include "samples/StreamingLimits.h"
#include "samples/WavSampleLoader.h"
#include "support/StreamedSet.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{
using test::ScopedTempFolder;

// The 16-bit frames a file holds, read the plain way.
std::vector<int> framesOf(const juce::File& file, int count)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(new juce::FileInputStream(file), true));
    std::vector<int> left(static_cast<size_t>(count)), right(static_cast<size_t>(count));
    int* channels[2] = {left.data(), right.data()};
    reader->read(channels, 2, 0, count, true);
    for (auto& v : left)
        v >>= 16;
    return left;
}

TEST(LayeredSet, EveryRootPlaysItsOwnLayersInOrderAndTheRestIsStreamed)
{
    const ScopedTempFolder folder;
    test::writeStreamedSet(folder.get(), {{57, 60}, 5, 1.0});
    const auto library = loadSampleLibrary(folder.get());
    const auto levels = SetLevels::readFrom(folder.get());

    const auto& key = library->keySlots[60];
    ASSERT_EQ(key.layerCount, 5);
    ASSERT_TRUE(key.isPlayable());
    for (int layer = 1; layer <= 5; ++layer)
    {
        SCOPED_TRACE(layer);
        const auto& sound = *key.layers[size_t(layer - 1)];
        const auto file = test::layerFile(folder.get(), 60, layer);
        // Frames as stored, at the level written beside them; only the start in memory.
        EXPECT_EQ(sound.gain, *levels.levelOf(file.getFileName()));
        EXPECT_EQ(sound.numSamples, streaming::heldFrames);
        EXPECT_EQ(sound.length(), 48000);
        ASSERT_NE(sound.stream, nullptr);
        EXPECT_EQ(sound.stream->frames, 48000);
        const auto stored = framesOf(file, 1000);
        for (size_t i = 0; i < stored.size(); ++i)
            ASSERT_EQ(sound.left[i], stored[i]) << i;
    }
    // Keys 59 and 61 share root 60's sounds; a root with no file at all plays the stand-ins.
    EXPECT_EQ(library->keySlots[61].layers[4], key.layers[4]);
    EXPECT_EQ(library->keySlots[30].layerCount, 2);
    EXPECT_EQ(library->keySlots[30].layers[0]->stream, nullptr);
}

TEST(LayeredSet, AMissingLayerPlaysItsNearestOne)
{
    const ScopedTempFolder folder;
    test::writeStreamedSet(folder.get(), {{60, 63}, 6, 0.2}); // 63 keeps all six
    for (const int layer : {1, 3, 4})
        test::layerFile(folder.get(), 60, layer).deleteFile();
    // The damaged one is unreadable, as good as missing.
    test::layerFile(folder.get(), 60, 6).replaceWithText("not a sound");

    const auto library = loadSampleLibrary(folder.get());
    const auto& key = library->keySlots[60];
    ASSERT_EQ(key.layerCount, 6);
    const auto& layers = key.layers;
    EXPECT_EQ(layers[0], layers[1]); // 1 from 2
    EXPECT_EQ(layers[2], layers[1]); // 3 from 2 (as near as 4's nearest, 5, and softer)
    EXPECT_EQ(layers[3], layers[4]); // 4 from 5
    EXPECT_EQ(layers[5], layers[4]); // 6 from 5
    EXPECT_NE(layers[1], layers[4]);
}

TEST(LayeredSet, ShortSoundsAreHeldWhole)
{
    const ScopedTempFolder folder;
    test::writeStreamedSet(folder.get(), {{60}, 3, 0.3, 48000.0, true});
    const auto library = loadSampleLibrary(folder.get());
    EXPECT_EQ(library->keySlots[60].layers[0]->stream, nullptr);
    EXPECT_EQ(library->keySlots[60].layers[0]->numSamples, 14400);
    for (const int key : {59, 60, 61})
    {
        ASSERT_NE(library->releaseSamples[size_t(key)], nullptr) << key;
        EXPECT_EQ(library->releaseSamples[size_t(key)]->rootNote, key);
    }
    EXPECT_EQ(library->releaseSamples[62], nullptr);
}

TEST(LayeredSet, AHeaderClaimingMoreAudioThanThereIsCountsWhatIsThere)
{
    const ScopedTempFolder folder;
    test::writeStreamedSet(folder.get(), {{60}, 2, 1.0});
    const auto file = test::layerFile(folder.get(), 60, 1);
    {
        juce::FileOutputStream out(file);
        out.setPosition(file.getSize() - 4 * 1000); // the last 1000 frames gone
        out.truncate();
    }
    const auto sound = loadLeveledSample(file, 60, 1.0e-4f, streaming::heldFrames);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->length(), 47000);
}

struct LevelsCase
{
    const char* line;
    bool read;
    float level;
};

TEST(LayeredSet, LevelsLinesThatAreNotANameAndAPositiveNumberAreSkipped)
{
    const LevelsCase cases[] = {
        {"note_060_v1.wav 3.05185094e-05", true, 3.05185094e-05f},
        {"  note_060_v1.wav   0.5  ", true, 0.5f},
        {"# note_060_v1.wav 0.5", false, 0.0f},
        {"note_060_v1.wav", false, 0.0f},
        {"note_060_v1.wav 0", false, 0.0f},
        {"note_060_v1.wav -0.5", false, 0.0f},
        {"note_060_v1.wav nan", false, 0.0f},
        {"note_060_v1.wav inf", false, 0.0f},
        {"note_060_v1.wav 0.5x", false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        const ScopedTempFolder folder;
        folder.get().getChildFile(SetLevels::fileName).replaceWithText(juce::String(c.line) + "\n");
        const auto level = SetLevels::readFrom(folder.get()).levelOf("note_060_v1.wav");
        ASSERT_EQ(level.has_value(), c.read);
        if (c.read)
        {
            EXPECT_EQ(*level, c.level);
        }
    }
}

} // namespace
} // namespace tesk
