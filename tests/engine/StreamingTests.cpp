// Voices whose sounds stream from disk: offline renders that never lose a frame whatever the disk
// does, real-time voices that fade out cleanly when their frames come late or never, and files
// that vanish or shrink under a playing instance.

#include "EngineTestSupport.h"

#include "samples/SampleLibrary.h"
#include "samples/StreamReadDelay.h"
#include "samples/StreamingLimits.h"
#include "support/ScopedTempFolder.h"
#include "support/StreamedSet.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{
using test::Stereo;

// A disk made slow (or stalled) for as long as it lives.
struct SlowDisk
{
    explicit SlowDisk(int ms) { streamReadDelayMs().store(ms); }
    ~SlowDisk() { streamReadDelayMs().store(0); }
};

// A streamed three-layer set at roots 57, 60 and 63 (two seconds each, a quarter held), loaded
// into a prepared engine.
struct StreamedEngine
{
    test::ScopedTempFolder folder;
    std::shared_ptr<const SampleLibrary> library;
    std::unique_ptr<PianoEngine> engine;

    explicit StreamedEngine(bool offline)
    {
        test::writeStreamedSet(folder.get(), {});
        library = loadSampleLibrary(folder.get());
        engine = std::make_unique<PianoEngine>(test::nowhere());
        engine->useLibrary(library);
        engine->prepare(48000.0, 512);
        engine->setOffline(offline);
    }
};

constexpr int seconds2 = 96000;

// A chord, then the same keys struck again softer while they ring, so voices are taken over and
// their streams restarted while the readers work.
Stereo playChordsInto(PianoEngine& engine, int samples = seconds2)
{
    for (const int note : {57, 58, 60, 62, 63})
        engine.noteOn(note, 0.9f);
    auto first = test::render(engine, 24000, test::dryParams(), 256);
    for (const int note : {57, 60, 63})
        engine.noteOn(note, 0.4f);
    auto rest = test::render(engine, samples - 24000, test::dryParams(), 256);
    first.left.insert(first.left.end(), rest.left.begin(), rest.left.end());
    first.right.insert(first.right.end(), rest.right.begin(), rest.right.end());
    return first;
}

// The largest step between neighbouring samples: a cut or a frame from elsewhere shows as a step
// far larger than anything the decaying tones make. NaN or infinity counts as an endless step.
float largestStep(const std::vector<float>& x)
{
    float most = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
    {
        const float step = std::abs(x[i] - x[i - 1]);
        if (!std::isfinite(step))
            return std::numeric_limits<float>::infinity();
        most = std::max(most, step);
    }
    return most;
}

double energyBetween(const std::vector<float>& x, size_t from, size_t to)
{
    return test::rms(x, from, to);
}
} // namespace

TEST(Streaming, SetsStreamWhatIsNotHeld)
{
    StreamedEngine streamed(true);
    const auto& key = streamed.engine->keySlots[60];
    ASSERT_EQ(key.layerCount, 3);
    for (int layer = 0; layer < key.layerCount; ++layer)
    {
        const auto& sound = *key.layers[size_t(layer)];
        EXPECT_EQ(sound.numSamples, streaming::heldFrames);
        ASSERT_NE(sound.stream, nullptr);
        EXPECT_EQ(sound.length(), seconds2);
    }
}

TEST(Streaming, AnOfflineRenderIsTheSameWhateverTheDisk)
{
    Stereo quick, slow;
    {
        StreamedEngine streamed(true);
        quick = playChordsInto(*streamed.engine);
        EXPECT_EQ(streamed.engine->lateVoiceCount(), 0u);
    }
    {
        const SlowDisk disk(50);
        StreamedEngine streamed(true);
        slow = playChordsInto(*streamed.engine);
        EXPECT_EQ(streamed.engine->lateVoiceCount(), 0u);
    }
    ASSERT_EQ(quick.left.size(), slow.left.size());
    EXPECT_TRUE(quick.left == slow.left && quick.right == slow.right) << "the slow disk changed the bounce";

    // The notes sound on past their held start: what is heard there came from the stream.
    const size_t heldEnd = streaming::heldFrames + 24000;
    EXPECT_GT(energyBetween(quick.left, heldEnd + 4800, heldEnd + 24000), 1e-3);
    EXPECT_LT(largestStep(quick.left), 0.05f);
}

TEST(Streaming, InRealTimeLateVoicesFadeOutAndAreCounted)
{
    Stereo reference;
    {
        StreamedEngine streamed(true);
        reference = playChordsInto(*streamed.engine);
    }

    // A disk that answers nothing while the notes play: every streamed voice runs out at the end
    // of its held frames. It is stalled after the engine exists and freed before it goes, so the
    // readers are never left waiting.
    StreamedEngine streamed(false);
    Stereo out;
    {
        const SlowDisk stalled(60000);
        out = playChordsInto(*streamed.engine);
    }

    EXPECT_EQ(streamed.engine->lateVoiceCount(), 8u); // five first notes, three struck again
    EXPECT_LE(largestStep(out.left), largestStep(reference.left) * 1.05f + 1e-4f);
    EXPECT_LE(largestStep(out.right), largestStep(reference.right) * 1.05f + 1e-4f);
    // The same sound until the fastest voice (58, a semitone above its root) nears the end of its
    // held frames; silence a few milliseconds after the last of the second chord has.
    const auto fastestRunsOut = size_t(streaming::heldFrames / std::pow(2.0, 1.0 / 12.0)) - 1024;
    for (size_t i = 0; i < fastestRunsOut; ++i)
        ASSERT_EQ(out.left[i], reference.left[i]) << i;
    EXPECT_LT(test::peak(out.left, 24000 + streaming::heldFrames + 480), 1e-6f);
    EXPECT_EQ(streamed.engine->activeVoiceCount(), 0);
}

// A file removed, or cut short, after the library was read: the voices playing it fade where its
// frames end, offline as in real time, and nothing crashes.
void cutTo(const juce::File& file, juce::int64 bytes)
{
    juce::FileOutputStream out(file);
    out.setPosition(bytes);
    out.truncate();
}

struct DamagedFileCase
{
    const char* name;
    bool offline;
    int damagedAfter; // samples played before the files are damaged
    std::function<void(const juce::File&)> damage;
};

class StreamingDamagedFile : public testing::TestWithParam<DamagedFileCase>
{
};

TEST_P(StreamingDamagedFile, VoicesFadeWhereTheFramesEnd)
{
    const auto& c = GetParam();
    StreamedEngine streamed(c.offline);
    const auto damageFiles = [&]
    {
        for (int layer = 1; layer <= 3; ++layer)
            c.damage(test::layerFile(streamed.folder.get(), 60, layer));
    };
    if (c.damagedAfter == 0)
        damageFiles();
    streamed.engine->noteOn(60, 0.8f);
    auto out = test::render(*streamed.engine, c.damagedAfter, test::dryParams(), 256);
    if (c.damagedAfter > 0)
        damageFiles();
    const auto rest = test::render(*streamed.engine, seconds2 - c.damagedAfter, test::dryParams(), 256);
    out.left.insert(out.left.end(), rest.left.begin(), rest.left.end());

    EXPECT_EQ(streamed.engine->lateVoiceCount(), 1u);
    EXPECT_LT(largestStep(out.left), 0.05f);
    EXPECT_EQ(streamed.engine->activeVoiceCount(), 0);
    // A file damaged before its first read ends the note where its held frames do.
    if (c.damagedAfter == 0)
    {
        EXPECT_LT(test::peak(out.left, size_t(streaming::heldFrames) + 960), 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, StreamingDamagedFile,
    testing::Values(DamagedFileCase{"removedOffline", true, 0, [](const juce::File& f) { f.deleteFile(); }},
                    DamagedFileCase{"removedInRealTime", false, 0, [](const juce::File& f) { f.deleteFile(); }},
                    DamagedFileCase{"headerOnlyOffline", true, 0, [](const juce::File& f) { cutTo(f, 44); }},
                    DamagedFileCase{"halvedInRealTime", false, 0,
                                    [](const juce::File& f) { cutTo(f, f.getSize() / 2); }},
                    DamagedFileCase{"halvedWhilePlayingOffline", true, 12000,
                                    [](const juce::File& f) { cutTo(f, f.getSize() / 2); }}),
    [](const testing::TestParamInfo<DamagedFileCase>& damaged) { return std::string(damaged.param.name); });

// Keys struck faster than voices free up: voices are taken over while their readers are mid-read.
// Frames read for a voice's earlier note must never play in its new one.
TEST(Streaming, StolenVoicesNeverPlayAnotherNotesFrames)
{
    const auto play = [](int delayMs)
    {
        const SlowDisk disk(delayMs);
        StreamedEngine streamed(true);
        auto& engine = *streamed.engine;
        juce::AudioBuffer<float> buffer(2, 128);
        Stereo out;
        for (int block = 0; block < 900; ++block)
        {
            if (block % 3 == 0)
                for (int n = 0; n < 9; ++n)
                    engine.noteOn(56 + (block / 3 + n * 4) % 9, 0.1f + 0.1f * float((block + n) % 9));
            buffer.clear();
            engine.render(buffer, 0, 128, test::dryParams());
            out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 128);
        }
        return out.left;
    };
    EXPECT_TRUE(play(0) == play(3));
}

} // namespace tesk
