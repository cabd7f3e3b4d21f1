// The level measures every audio check uses: a NaN or an infinity must make each check fail.
#include "support/Levels.h"

#include <gtest/gtest.h>

#include <limits>

namespace tesk::test
{
namespace
{

// Non-finite values are built from numeric_limits so the cases below need no division by zero to
// produce them.
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// One named run of samples with at least one non-finite value in it; the name reaches failure
// messages through SCOPED_TRACE.
struct PoisonCase
{
    const char* name;
    std::vector<float> samples;
};

// The bad value sits alone, after sound, before sound, among zeros, and as a negative infinity at
// the end, so no position or sign can slip past a measure.
const PoisonCase poisoned[]{
    {"NaNAlone", {nan}},
    {"NaNAfterSound", {0.5f, -0.25f, nan, 0.0f}},
    {"NaNBeforeSound", {nan, 0.5f}},
    {"InfinityInSilence", {0.0f, inf, 0.0f}},
    {"NegativeInfinity", {0.1f, -inf}},
};

TEST(LevelMeasures, EveryCheckFailsOnANonFiniteSample)
{
    for (const auto& c : poisoned)
    {
        SCOPED_TRACE(c.name);
        const float peak = peakOf(c.samples);
        // Silence, loudness and a ceiling: none of them may pass.
        EXPECT_FALSE(peak == 0.0f);
        EXPECT_FALSE(peak > 0.01f);
        EXPECT_FALSE(peak <= 1.0f);
        EXPECT_FALSE(allFinite(c.samples.data(), c.samples.size()));

        // The poisoned run is compared with silence in both orders and with itself, where an
        // infinity minus itself yields NaN.
        const std::vector<float> clean(c.samples.size(), 0.0f);
        EXPECT_FALSE(largestDifference(c.samples, clean) <= 1.0f);
        EXPECT_FALSE(largestDifference(clean, c.samples) <= 1.0f);
        EXPECT_FALSE(largestDifference(c.samples, c.samples) <= 1.0f) << "a NaN or infinity matches nothing";

        // The bad samples go only into channel 1, while channel 0 stays cleared, so a
        // single-channel peak must read just its own channel.
        juce::AudioBuffer<float> buffer(2, int(c.samples.size()));
        buffer.clear();
        std::copy(c.samples.begin(), c.samples.end(), buffer.getWritePointer(1));
        EXPECT_FALSE(peakOf(buffer) <= 1.0f);
        EXPECT_FALSE(peakOf(buffer, 1, 0, buffer.getNumSamples()) <= 1.0f);
        EXPECT_EQ(peakOf(buffer, 0, 0, buffer.getNumSamples()), 0.0f) << "the clean channel alone";
        EXPECT_FALSE(allFinite(buffer));
    }
}

TEST(LevelMeasures, FiniteSignalsMeasureAsUsual)
{
    const std::vector<float> x{0.0f, -0.75f, 0.5f, 0.25f};
    EXPECT_EQ(peakOf(x), 0.75f);
    // From index 2 on, the largest magnitude is 0.5; starting at index 4 leaves nothing to measure
    // and gives 0.
    EXPECT_EQ(peakOf(x, 2), 0.5f);
    EXPECT_EQ(peakOf(x, 2, 3), 0.5f);
    EXPECT_EQ(peakOf(x, 4), 0.0f);
    EXPECT_TRUE(allFinite(x.data(), x.size()));
    // The differences are 0, 0.25, 0 and 0.25, so the largest is 0.25.
    EXPECT_EQ(largestDifference(x, {0.0f, -0.5f, 0.5f, 0.0f}), 0.25f);
}

} // namespace
} // namespace tesk::test
