// The engine's clock and its silence: phases that are the position's wherever playing started, a
// jump that does not click, the hammer rotation started afresh, and tails that settle to exact
// zero at the level of the reverb's own residue, in every room.
#include "EngineTestSupport.h"

#include "engine/ResidueWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tesk
{
namespace
{

using test::makeEngine;

constexpr double rate = 48000.0;

// Renders one block of n samples; returns left and right.
test::Stereo renderBlock(PianoEngine& engine, int n, const EngineParams& params = {})
{
    return test::render(engine, n, params, n);
}

TEST(EngineClock, RunsFreeFromPrepareCountingRenderedSamples)
{
    auto engine = makeEngine();
    engine->followTimeline(std::nullopt, {});
    test::render(*engine, 3 * 512 + 100);
    EXPECT_EQ(engine->clockPosition(), 3 * 512 + 100);
    engine->prepare(rate, 512);
    EXPECT_EQ(engine->clockPosition(), 0);
}

TEST(EngineClock, FollowsThePlayingTimelineAndStartsTheHammerRotationAfresh)
{
    auto engine = makeEngine();
    test::render(*engine, 512);
    engine->noteOn(60, 0.8f);
    engine->noteOff(60);
    EXPECT_EQ(Inspect::noiseCounter(*engine), 2);

    engine->followTimeline(int64_t{ 480000 }, {}); // the transport starts at 10 s
    EXPECT_EQ(engine->clockPosition(), 480000);
    EXPECT_EQ(Inspect::noiseCounter(*engine), 0);

    test::render(*engine, 512);
    engine->noteOn(62, 0.8f);
    engine->followTimeline(int64_t{ 480512 }, {}); // playing on
    EXPECT_EQ(Inspect::noiseCounter(*engine), 1);

    engine->followTimeline(int64_t{ 96000 }, {}); // a loop back while playing: the rotation goes on
    EXPECT_EQ(engine->clockPosition(), 96000);
    EXPECT_EQ(Inspect::noiseCounter(*engine), 1);
    engine->followTimeline(int64_t{ 480512 }, {});

    engine->followTimeline(std::nullopt, {}); // stopped: runs on
    test::render(*engine, 512);
    EXPECT_EQ(engine->clockPosition(), 481024);

    engine->followTimeline(int64_t{ 481024 }, {}); // started again where the clock stands
    EXPECT_EQ(Inspect::noiseCounter(*engine), 0);
    EXPECT_EQ(engine->clockPosition(), 481024);
}

struct TimedNote
{
    int64_t position;
    int note;
    float velocity; // 0: its key comes up
};

// Plays the timeline from `from` to `to` in blocks of blockSize, each render cut at the notes, the
// engine following the timeline; returns the left channel.
std::vector<float> playTimeline(PianoEngine& engine, const std::vector<TimedNote>& notes, int64_t from, int64_t to,
                                int blockSize, const EngineParams& params)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int64_t start = from; start < to; start += blockSize)
    {
        const int count = static_cast<int>(std::min<int64_t>(blockSize, to - start));
        engine.followTimeline(start, params);
        int rendered = 0;
        for (const auto& n : notes)
            if (n.position >= start && n.position < start + count)
            {
                const int at = static_cast<int>(n.position - start);
                if (at > rendered)
                    engine.render(buffer, rendered, at - rendered, params);
                rendered = std::max(rendered, at);
                if (n.velocity > 0.0f)
                    engine.noteOn(n.note, n.velocity);
                else
                    engine.noteOff(n.note);
            }
        if (rendered < count)
            engine.render(buffer, rendered, count - rendered, params);
        out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + count);
    }
    return out;
}

// An engine that started playing at P sounds, from P on, bit for bit like one that played from 0,
// for notes that all come after P: with P on no block boundary of the render from 0, and blocks
// of another size.
TEST(EngineClock, PhasesAreThePositionsWhereverPlayingStartedAndWhateverTheBlocks)
{
    constexpr int64_t startAt = 592397; // 12.34 s, on no grid
    constexpr int64_t end = startAt + 12 * 48000; // past where the tails are cut
    EngineParams params;
    params.voicing.driftCents = 8.0f; // a deep drift, to be heard if it differed
    const std::vector<TimedNote> notes{ { startAt + 4000, 40, 0.7f },   { startAt + 4000, 59, 0.6f },
                                        { startAt + 9111, 64, 0.8f },   { startAt + 30001, 71, 0.9f },
                                        { startAt + 60000, 40, 0.0f },  { startAt + 60000, 59, 0.0f },
                                        { startAt + 61234, 64, 0.0f },  { startAt + 90000, 71, 0.0f } };

    auto fromZero = makeEngine(rate, 512);
    const auto whole = playTimeline(*fromZero, notes, 0, end, 512, params);
    auto fromP = makeEngine(rate, 333);
    const auto started = playTimeline(*fromP, notes, startAt, end, 333, params);

    ASSERT_GT(test::peak(started), 0.01f);
    EXPECT_TRUE(fromP->isSilent() && fromZero->isSilent()) << "the tails were cut within the comparison";
    size_t firstDifference = started.size();
    for (size_t i = 0; i < started.size(); ++i)
        if (std::memcmp(&started[i], &whole[size_t(startAt) + i], sizeof(float)) != 0)
        {
            firstDifference = i;
            break;
        }
    EXPECT_EQ(firstDifference, started.size()) << "first difference " << firstDifference << " samples after P";
}

// The largest step from one sample to the next in [from, to).
float largestStep(const std::vector<float>& x, size_t from, size_t to)
{
    float largest = 0.0f;
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
        largest = std::max(largest, std::abs(x[i] - x[i - 1]));
    return largest;
}

// A loop or a locate while a note rings moves the ambience taps by up to 170 samples at once;
// they fade into their new places instead of jumping.
TEST(EngineClock, AJumpWhileANoteRingsDoesNotClick)
{
    constexpr int block = 256;
    EngineParams params = test::dryParams();
    params.closeOn = false;
    params.ambienceOn = true;
    params.ambience = 1.0f;

    auto engine = makeEngine(rate, block);
    engine->noteOn(60, 0.9f);
    test::Stereo out;
    int64_t at = 0;
    for (int b = 0; b < 200; ++b)
    {
        // At block 100 the timeline jumps back by a quarter of the ambience swing's period.
        at = b == 100 ? at - int64_t(0.55 * rate) : at;
        engine->followTimeline(at, params);
        const auto piece = renderBlock(*engine, block, params);
        out.left.insert(out.left.end(), piece.left.begin(), piece.left.end());
        at += block;
    }
    const size_t jump = 100 * block;
    const float before = largestStep(out.left, jump - 4800, jump);
    const float after = largestStep(out.left, jump, jump + 960);
    ASSERT_GT(before, 0.0f);
    EXPECT_LT(after, 1.3f * before) << "a click where the timeline jumped";
}

struct Room
{
    const char* name;
    float reverb, character, presence;
    double sampleRate;
};

// Cases show by name in test output.
void PrintTo(const Room& room, std::ostream* out)
{
    *out << room.name;
}

const Room rooms[] = {
    {"OriginalAt48k", 0.46f, 0.56f, 0.25f, 48000.0},
    {"LargestAt48k", 1.0f, 1.0f, 1.2f, 48000.0},
    {"LargestAt96k", 1.0f, 1.0f, 1.2f, 96000.0},
    {"LargestUndampedAt44k", 1.0f, 0.0f, 1.2f, 44100.0},
    {"DryAt48k", 0.0f, 0.0f, 0.0f, 48000.0},
};

class TailsSettle : public testing::TestWithParam<Room>
{
};

// However long the room, a chord's tail reaches exact zero, and what is cut then is no louder than
// the residue the reverb would have kept playing for ever: below -100 dBFS.
TEST_P(TailsSettle, ToExactZeroBelowAHundredDecibels)
{
    const auto& room = GetParam();
    const juce::ScopedNoDenormals noDenormals; // as in the processor's block callback
    constexpr int block = 512;
    EngineParams params;
    params.reverb = room.reverb;
    params.character = room.character;
    params.voicing.presence = room.presence;

    auto engine = makeEngine(room.sampleRate, block);
    for (const int note : { 36, 60, 84 })
        engine->noteOn(note, 1.0f);
    test::render(*engine, int(0.5 * room.sampleRate), params, block);
    engine->allNotesOff();

    std::vector<float> lastTenth;
    const int tenth = int(0.1 * room.sampleRate);
    int blocks = 0;
    for (; !engine->isSilent() && blocks < int(60.0 * room.sampleRate / block); ++blocks)
    {
        const auto out = renderBlock(*engine, block, params);
        lastTenth.insert(lastTenth.end(), out.left.begin(), out.left.end());
        lastTenth.insert(lastTenth.end(), out.right.begin(), out.right.end());
        if (lastTenth.size() > size_t(4 * tenth))
            lastTenth.erase(lastTenth.begin(), lastTenth.end() - 2 * tenth);
    }
    ASSERT_TRUE(engine->isSilent()) << "no silence after 60 s";
    EXPECT_LT(test::peak(lastTenth, lastTenth.size() - size_t(2 * tenth)), 1.0e-5f);

    const auto after = test::render(*engine, int(room.sampleRate), params, block);
    for (const auto* channel : { &after.left, &after.right })
        EXPECT_TRUE(std::all_of(channel->begin(), channel->end(), [](float x) { return x == 0.0f; }));
}

INSTANTIATE_TEST_SUITE_P(Engine, TailsSettle, testing::ValuesIn(rooms),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Feeds the watch windows of half a second, each with one peak.
void feedWindows(ResidueWatch& watch, int count, float firstPeak, float fallPerWindow, bool sounding = false)
{
    float peak = firstPeak;
    for (int i = 0; i < count; ++i)
    {
        watch.noteSounding(sounding);
        watch.notePeak(peak);
        watch.closeWindow();
        peak *= fallPerWindow;
    }
}

TEST(ResidueWatch, ItsWindowsLieOnTheClocksGrid)
{
    ResidueWatch watch;
    watch.prepare(rate);
    EXPECT_EQ(watch.samplesToWindowEnd(0), 24000);
    EXPECT_EQ(watch.samplesToWindowEnd(23999), 1);
    EXPECT_EQ(watch.samplesToWindowEnd(48000 * 100 + 7), 24000 - 7);
    EXPECT_EQ(watch.samplesToWindowEnd(-1), 1);
}

TEST(ResidueWatch, ATailFallingAsSlowlyAsTheLargestRoomsNeverReadsAsStopped)
{
    ResidueWatch watch;
    watch.prepare(rate);
    float peak = 0.05f;
    for (int i = 0; i < 40; ++i) // 20 s, falling 5 dB a second
    {
        feedWindows(watch, 1, peak, 1.0f);
        EXPECT_FALSE(watch.hasStoppedDecaying()) << i;
        peak *= std::pow(10.0f, -2.5f / 20.0f);
    }
}

TEST(ResidueWatch, AFlatResidueReadsAsStoppedAfterFiveQuietWindows)
{
    ResidueWatch watch;
    watch.prepare(rate);
    feedWindows(watch, 4, 2.0e-6f, 0.9f);
    EXPECT_FALSE(watch.hasStoppedDecaying());
    feedWindows(watch, 1, 1.5e-6f, 1.0f);
    EXPECT_TRUE(watch.hasStoppedDecaying());

    watch.restart();
    EXPECT_FALSE(watch.hasStoppedDecaying());
}

TEST(ResidueWatch, AWindowInWhichAnythingSoundedStartsTheCountOver)
{
    ResidueWatch watch;
    watch.prepare(rate);
    feedWindows(watch, 4, 2.0e-6f, 1.0f);
    feedWindows(watch, 1, 2.0e-6f, 1.0f, true);
    EXPECT_FALSE(watch.lastWindowWasQuiet());
    feedWindows(watch, 4, 2.0e-6f, 1.0f);
    EXPECT_FALSE(watch.hasStoppedDecaying());
    feedWindows(watch, 1, 2.0e-6f, 1.0f);
    EXPECT_TRUE(watch.hasStoppedDecaying());
}

TEST(ResidueWatch, ALoudFlatSignalIsNoResidue)
{
    ResidueWatch watch;
    watch.prepare(rate);
    feedWindows(watch, 20, 0.01f, 1.0f);
    EXPECT_FALSE(watch.hasStoppedDecaying());
}

} // namespace
} // namespace tesk
