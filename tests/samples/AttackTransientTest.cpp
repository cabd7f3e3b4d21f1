/*
 * Checks the attack transient's two channels, each read frame by frame through
 * tesk::attackTransientLeft and tesk::attackTransientRight, against fixed figures per channel. The
 * figures cover the opening frames, the count of sign changes, and a single strictly largest peak.
 * The tests also check the level fall from the first 256 frames to frames 1792 to 2047, a close
 * that stops inside a fixed negative band, and most of the energy sitting below 1 kHz. A last test
 * checks how far the two channels are correlated.
 */
#include "samples/AttackTransient.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
using tesk::attackTransientLength;

// The int tables are measured against the 16-bit maximum, so an RMS of 9212 gives 20 log10(9212 /
// 32767), about -11 dBFS.
constexpr double fullScale = 32767.0;
constexpr double tableRate = 48000.0;

// Index 0 reads the left table and any other index reads the right one.
std::vector<int> channel(int index)
{
    std::vector<int> values(attackTransientLength);
    for (int i = 0; i < attackTransientLength; ++i)
        values[size_t(i)] = index == 0 ? tesk::attackTransientLeft(i) : tesk::attackTransientRight(i);
    return values;
}

// A value of zero counts as non-negative, so 5 then 0 is not a crossing but -1 then 0 is.
int zeroCrossings(const std::vector<int>& v)
{
    int count = 0;
    for (size_t i = 1; i < v.size(); ++i)
        count += (v[i - 1] < 0) != (v[i] < 0);
    return count;
}

// Both ends are inclusive, so (0, 255) averages 256 frames.
double rmsDbfs(const std::vector<int>& v, int first, int last)
{
    double sum = 0.0;
    for (int i = first; i <= last; ++i)
        sum += double(v[size_t(i)]) * v[size_t(i)];
    return 20.0 * std::log10(std::sqrt(sum / (last - first + 1)) / fullScale);
}

// A direct DFT over bins 0 to n/2, costing n squared steps. Bin b sits at b * 48000 / n Hz, so
// with 2048 frames each bin is about 23.4 Hz wide. The DC bin counts toward both totals.
double shareOfEnergyBelow(const std::vector<int>& v, double limitHz)
{
    const int n = int(v.size());
    double below = 0.0, total = 0.0;
    for (int bin = 0; bin <= n / 2; ++bin)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double angle = 2.0 * M_PI * double(bin) * double(i) / n;
            re += v[size_t(i)] * std::cos(angle);
            im += v[size_t(i)] * std::sin(angle);
        }
        total += re * re + im * im;
        if (bin * tableRate / n < limitHz)
            below += re * re + im * im;
    }
    return below / total;
}

// The expected figures for one channel, matched against its table by the test below.
struct ChannelFigures
{
    const char* name;
    std::array<int, 8> opening;
    int zeroCrossings;
    int peakFrame;
    int peakMagnitude;
};

const ChannelFigures figures[] = {
    { "left", { 0, 166, 338, 520, 641, 761, 921, 1068 }, 35, 171, 22069 },
    { "right", { 0, 7, 12, 44, 19, 34, 72, 200 }, 41, 230, 22882 },
};

TEST(AttackTransient, EachChannelHasTheKnocksCharacter)
{
    for (int c = 0; c < 2; ++c)
    {
        const auto& expected = figures[c];
        SCOPED_TRACE(expected.name);
        const auto v = channel(c);

        for (size_t i = 0; i < expected.opening.size(); ++i)
            EXPECT_EQ(v[i], expected.opening[i]) << "frame " << i;

        EXPECT_EQ(zeroCrossings(v), expected.zeroCrossings);

        EXPECT_EQ(std::abs(v[size_t(expected.peakFrame)]), expected.peakMagnitude);
        // The peak must be unique: every other frame has to stay strictly under its magnitude.
        for (int i = 0; i < attackTransientLength; ++i)
        {
            if (i != expected.peakFrame)
            {
                ASSERT_LT(std::abs(v[size_t(i)]), expected.peakMagnitude) << "frame " << i;
            }
        }

        // About 20 dB of fall from the first to the last 256 frames.
        EXPECT_NEAR(rmsDbfs(v, 0, 255), -11.0, 1.0);
        EXPECT_NEAR(rmsDbfs(v, 1792, 2047), -30.0, 1.5);

        // It stops mid-swing, not at rest.
        for (int i = attackTransientLength - 8; i < attackTransientLength; ++i)
        {
            // Each of the last eight frames must lie between -1450 and -1100.
            EXPECT_GE(v[size_t(i)], -1450) << "frame " << i;
            EXPECT_LE(v[size_t(i)], -1100) << "frame " << i;
        }

        EXPECT_GT(shareOfEnergyBelow(v, 1000.0), 0.9);
    }
}

TEST(AttackTransient, ChannelsArePartlyCorrelated)
{
    const auto left = channel(0), right = channel(1);
    double meanLeft = 0.0, meanRight = 0.0;
    for (int i = 0; i < attackTransientLength; ++i)
    {
        meanLeft += left[size_t(i)];
        meanRight += right[size_t(i)];
    }
    meanLeft /= attackTransientLength;
    meanRight /= attackTransientLength;

    double product = 0.0, leftPower = 0.0, rightPower = 0.0;
    for (int i = 0; i < attackTransientLength; ++i)
    {
        const double l = left[size_t(i)] - meanLeft, r = right[size_t(i)] - meanRight;
        product += l * r;
        leftPower += l * l;
        rightPower += r * r;
    }
    // The Pearson correlation: both means are removed first, then the product is scaled by the two
    // powers.
    EXPECT_NEAR(product / std::sqrt(leftPower * rightPower), 0.4, 0.1);
}

} // namespace
