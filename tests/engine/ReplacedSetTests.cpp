// A streamed set replaced under a playing engine the way scripts/get-piano.sh replaces it (the old
// folder renamed aside, the new one renamed into its place): the engine plays on from the folder
// it holds, note for note as if nothing had happened, until it is prepared again; then it, and any
// new engine, take the new set. And a file rewritten in place (a user copying files over the set)
// fades the voice playing it; it never mixes two recordings in one note.

#include "EngineTestSupport.h"

#include "samples/SampleFolderDiscovery.h"
#include "samples/SampleLibraryCache.h"
#include "samples/StreamingLimits.h"
#include "support/ScopedTempFolder.h"
#include "support/StreamedSet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tesk
{
namespace
{
using test::Stereo;

SampleLocations locationsIn(const juce::File& root)
{
    return {root.getChildFile("system"), root.getChildFile("user"),
            root.getChildFile("Tesk Piano.vst3/Contents/Resources/Samples")};
}

// The user's Samples folder of those locations.
juce::File samplesIn(const juce::File& root)
{
    return root.getChildFile("user/Sabrune Audio/Tesk Piano/Samples");
}

// Two seconds a sound (set A) or three (set B): a voice that played a frame of B in a note of A
// would sound another length, and the library shows which set it holds.
test::StreamedSetSpec setA()
{
    return {};
}

test::StreamedSetSpec setB()
{
    test::StreamedSetSpec spec;
    spec.seconds = 3.0;
    return spec;
}

// What the installer does: the old folder renamed aside, the new set renamed into its place.
juce::File replaceByRenames(const juce::File& samples, const test::StreamedSetSpec& next)
{
    const auto aside = samples.getParentDirectory().getChildFile(".retired/Samples");
    aside.getParentDirectory().createDirectory();
    EXPECT_TRUE(samples.moveFileTo(aside));
    const auto scratch = samples.getParentDirectory().getChildFile(".scratch");
    test::writeStreamedSet(scratch, next);
    EXPECT_TRUE(scratch.moveFileTo(samples));
    return aside;
}

// True when nothing holds the folder (an installer could remove it now).
bool nobodyHolds(const juce::File& folder)
{
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return true;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

bool becomesFree(const juce::File& folder)
{
    for (int i = 0; i < 300 && !nobodyHolds(folder); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return nobodyHolds(folder);
}

void append(Stereo& to, const Stereo& more)
{
    to.left.insert(to.left.end(), more.left.begin(), more.left.end());
    to.right.insert(to.right.end(), more.right.begin(), more.right.end());
}

// A chord held for a second, then (whatever happened meanwhile) more notes while it rings: the
// notes struck first stream for a second and a half in all, the later ones for a second.
Stereo playPassage(PianoEngine& engine, const std::function<void()>& meanwhile)
{
    for (const int note : {57, 60, 63})
        engine.noteOn(note, 0.8f);
    auto out = test::render(engine, 36000, test::dryParams(), 256);
    meanwhile();
    append(out, test::render(engine, 12000, test::dryParams(), 256));
    for (const int note : {58, 62})
        engine.noteOn(note, 0.5f);
    append(out, test::render(engine, 48000, test::dryParams(), 256));
    return out;
}

struct PreparedEngine
{
    test::ScopedTempFolder root;
    std::unique_ptr<PianoEngine> engine;

    explicit PreparedEngine(const test::StreamedSetSpec& spec)
    {
        test::writeStreamedSet(samplesIn(root.get()), spec);
        engine = std::make_unique<PianoEngine>(locationsIn(root.get()));
        engine->prepare(48000.0, 512);
        engine->setOffline(true);
    }
};

int32_t lengthOfMiddleC(const PianoEngine& engine)
{
    return engine.keySlots[60].layers[0]->length();
}
} // namespace

TEST(ReplacedSet, APlayingEngineKeepsItsSetNoteForNoteUntilItIsPreparedAgain)
{
    Stereo reference;
    {
        PreparedEngine untouched(setA());
        reference = playPassage(*untouched.engine, [] {});
    }

    PreparedEngine playing(setA());
    ASSERT_EQ(lengthOfMiddleC(*playing.engine), 96000);
    ASSERT_NE(playing.engine->keySlots[60].layers[0]->stream, nullptr);
    const auto samples = samplesIn(playing.root.get());
    juce::File aside;
    const auto out = playPassage(*playing.engine, [&] { aside = replaceByRenames(samples, setB()); });

    // The chord that was playing, and the notes struck after the swap, play set A to the end.
    EXPECT_EQ(playing.engine->lateVoiceCount(), 0u);
    ASSERT_EQ(out.left.size(), reference.left.size());
    EXPECT_TRUE(out.left == reference.left && out.right == reference.right) << "the swap changed the notes";
    EXPECT_FALSE(nobodyHolds(aside)) << "the retired set must stay held while it plays";

    // A new engine takes set B at once; the playing one when it is prepared again, letting A go.
    PianoEngine next(locationsIn(playing.root.get()));
    next.prepare(48000.0, 512);
    EXPECT_EQ(lengthOfMiddleC(next), 144000);
    EXPECT_EQ(lengthOfMiddleC(*playing.engine), 96000);
    playing.engine->prepare(48000.0, 512);
    EXPECT_EQ(lengthOfMiddleC(*playing.engine), 144000);
    EXPECT_EQ(playing.engine->keySlots[60].layers[0], next.keySlots[60].layers[0]) << "one library for set B";
    EXPECT_TRUE(becomesFree(aside));

    // And set B streams as it should.
    playing.engine->noteOn(60, 0.8f);
    const auto b = test::render(*playing.engine, 120000, test::dryParams(), 256);
    EXPECT_EQ(playing.engine->lateVoiceCount(), 0u);
    EXPECT_GT(test::rms(b.left, 100000, 120000), 1e-4);
}

TEST(ReplacedSet, AFileRewrittenInPlaceWhilePlayingFadesTheVoiceAndIsNeverMixedIn)
{
    for (const bool offline : {true, false})
    {
        SCOPED_TRACE(offline ? "offline" : "real time");
        PreparedEngine playing(setA());
        playing.engine->setOffline(offline);
        const auto samples = samplesIn(playing.root.get());
        playing.engine->noteOn(60, 0.8f);
        auto out = test::render(*playing.engine, 30000, test::dryParams(), 256);
        // As cp over an existing file does: the same file, truncated and written again, here
        // with another recording of the same length (full-scale noise) and a later time.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        for (int layer = 1; layer <= 3; ++layer)
        {
            const auto file = test::layerFile(samples, 60, layer);
            juce::MemoryBlock bytes;
            ASSERT_TRUE(file.loadFileAsData(bytes));
            juce::Random random(layer);
            for (size_t i = 100; i < bytes.getSize(); ++i)
                bytes[i] = char(random.nextInt(256));
            juce::FileOutputStream rewrite(file);
            rewrite.setPosition(0);
            rewrite.truncate();
            rewrite.write(bytes.getData(), bytes.getSize());
        }
        append(out, test::render(*playing.engine, 66000, test::dryParams(), 256));

        EXPECT_EQ(playing.engine->lateVoiceCount(), 1u);
        float largest = 0.0f;
        for (size_t i = 1; i < out.left.size(); ++i)
            largest = std::max(largest, std::abs(out.left[i] - out.left[i - 1]));
        EXPECT_LT(largest, 0.05f) << "a frame of the new recording, or a cut";
        EXPECT_EQ(playing.engine->activeVoiceCount(), 0);
        // The next prepare takes the file as it is now.
        playing.engine->prepare(48000.0, 512);
        EXPECT_EQ(lengthOfMiddleC(*playing.engine), 96000);
    }
}

TEST(ReplacedSet, AFolderBeingRemovedIsNotTakenAndTheOneInItsPlaceIs)
{
    test::ScopedTempFolder root;
    const auto samples = samplesIn(root.get());
    test::writeStreamedSet(samples, setA());
    // An installer holds the folder exclusively while it removes it.
    const int fd = ::open(samples.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(SetFolder::open(samples), nullptr);
    ::close(fd);
    const auto held = SetFolder::open(samples);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->isAt(samples));
    EXPECT_FALSE(nobodyHolds(samples));
}

} // namespace tesk
