/*
 * Plays long generated performances through a whole processor and checks every block for NaN, for
 * peaks above the clipper's ceiling and for allocations during processBlock. After the ring-out it
 * checks for silence and for keys left held. The play helper applies the performance's preset for
 * each second before the first block that starts in it, and gathers peaks and allocation counts in
 * an Outcome. The second test drives the processor with block sizes drawn at random instead.
 */
#include "core/TeskPianoProcessor.h"
#include "support/Levels.h"
#include "support/allocation/AllocationCounting.h"
#include "support/Performance.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// The soft clipper never lets a sample past this level.
constexpr float clipCeiling = 0.96f;

// allFinite turns false at the first NaN peak, and lastSecondPeak covers only blocks starting in
// the final second.
struct Outcome
{
    bool allFinite = true;
    float peak = 0.0f;
    long audioThreadAllocations = 0;
    float lastSecondPeak = 0.0f;
};

// Plays a performance through the processor block by block, changing presets between blocks as
// the editor would, then lets everything ring out for the reverb's tail and a little more.
Outcome play(TeskPianoProcessor& processor, const test::Performance& performance, double ringOutSeconds)
{
    Outcome outcome;
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);

    // 60 s of performance plus an 8 s ring-out at 48 kHz gives 3,264,000 samples, so the last
    // second starts at 3,216,000.
    const int total = performance.lengthInSamples + static_cast<int>(ringOutSeconds * sampleRate);
    const int lastSecondFrom = total - static_cast<int>(sampleRate);
    int second = -1;

    for (int start = 0; start < total; start += blockSize)
    {
        // Truncating gives the second a block starts in; a preset is applied only when that second
        // changes and the list has one for it, so the last preset stays once the list runs out.
        const int currentSecond = static_cast<int>(start / sampleRate);
        if (currentSecond != second && currentSecond < static_cast<int>(performance.presets.size()))
        {
            second = currentSecond;
            processor.applyPreset(performance.presets[static_cast<size_t>(second)]);
        }

        auto midi = test::eventsInBlock(performance.midi, start, blockSize);
        {
            test::ScopedAllocationWatch watch;
            processor.processBlock(buffer, midi);
            outcome.audioThreadAllocations += watch.count();
        }

        const float peak = test::peakOf(buffer, -1, 0, blockSize);
        // std::max with a NaN peak keeps the old peak, so a NaN has to be recorded separately
        // here.
        if (std::isnan(peak))
            outcome.allFinite = false;
        outcome.peak = std::max(outcome.peak, peak);
        if (start >= lastSecondFrom)
            outcome.lastSecondPeak = std::max(outcome.lastSecondPeak, peak);
    }
    return outcome;
}

TEST(LongPerformance, DensePlayingStaysBoundedAllocatesNothingAndLeavesNoStuckNotes)
{
    const auto performance = test::makeDensePerformance(sampleRate, 60.0, 20261213);
    // More than 2000 notes makes sure the run really is dense playing.
    ASSERT_GT(performance.noteCount, 2000);

    TeskPianoProcessor processor;
    const auto outcome = play(processor, performance, 8.0);

    EXPECT_TRUE(outcome.allFinite);
    EXPECT_LE(outcome.peak, clipCeiling);
    EXPECT_GT(outcome.peak, 0.05f) << "the performance must actually sound";
    EXPECT_EQ(outcome.audioThreadAllocations, 0);

    // The state of each of the 128 keys must be back to zero after the ring-out.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(processor.engine.keyStates[static_cast<size_t>(note)].load(), 0) << "note " << note;
    // Below -80 dB in the last second shows that every note and the reverb tail have died away.
    EXPECT_LT(juce::Decibels::gainToDecibels(outcome.lastSecondPeak), -80.0f) << "everything has decayed";
}

TEST(LongPerformance, HostBlockSizesThatChangeEveryBlockAreHandled)
{
    TeskPianoProcessor processor;
    // 1024 is announced here, but the blocks below run up to 4096 samples.
    processor.prepareToPlay(44100.0, 1024);
    const auto performance = test::makeDensePerformance(44100.0, 8.0, 7);
    juce::AudioBuffer<float> buffer(2, 4096);
    juce::Random sizes(99);

    int start = 0;
    long allocations = 0;
    while (start < performance.lengthInSamples)
    {
        // nextInt(4096) gives 0 to 4095, so block sizes run from 1 to 4096.
        const int size = 1 + sizes.nextInt(4096);
        // Keeping the existing allocation lets the buffer shrink and grow within its 4096 samples;
        // this also happens outside the watch.
        buffer.setSize(2, size, false, false, true);
        auto midi = test::eventsInBlock(performance.midi, start, size);
        {
            test::ScopedAllocationWatch watch;
            processor.processBlock(buffer, midi);
            allocations += watch.count();
        }
        ASSERT_LE(test::peakOf(buffer, -1, 0, size), clipCeiling);
        start += size;
    }
    EXPECT_EQ(allocations, 0);
}

} // namespace
} // namespace tesk
