/*
 * Checks the numbers behind the widgets' drawing and text: percent rounding, when a value arc and
 * scale ticks show, the arcs' symmetry, and the value text of the mini header knob and the header
 * volume slider. Each test feeds chosen values to the style functions or to a widget's valueText
 * and compares the results.
 */
#include "editor/HeaderVolumeSlider.h"
#include "editor/MiniHeaderKnob.h"
#include "editor/WidgetStyle.h"

#include <gtest/gtest.h>

namespace tesk::test
{

TEST(WidgetStyle, PercentTextRoundsHalvesToEven)
{
    // 0.125 gives 12 and 0.135 gives 14, so a value half way between two whole percents goes to
    // the even one; 0.995 rounds up to 100.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0%"}, {0.125, "12%"}, {0.135, "14%"}, {0.5, "50%"}, {0.994, "99%"}, {0.995, "100%"}, {1.0, "100%"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(WidgetStyle::percentText(value), juce::String(text)) << value;
}

TEST(WidgetStyle, ValueArcNeedsMoreThanAHalfPercent)
{
    // The arc needs a value strictly above 0.005, half of one percent; 0.005 itself draws nothing.
    EXPECT_FALSE(WidgetStyle::shouldDrawValueArc(0.0));
    EXPECT_FALSE(WidgetStyle::shouldDrawValueArc(0.004));
    EXPECT_FALSE(WidgetStyle::shouldDrawValueArc(0.005));
    EXPECT_TRUE(WidgetStyle::shouldDrawValueArc(0.006));
}

TEST(WidgetStyle, TicksLightWithinTolerance)
{
    // Counts the lit ticks among intervals + 1 ticks spaced evenly from 0 to 1.
    const auto litTicks = [](int intervals, double p) {
        int lit = 0;
        for (int i = 0; i <= intervals; ++i)
            lit += WidgetStyle::isTickLit(static_cast<double>(i) / intervals, p) ? 1 : 0;
        return lit;
    };
    struct Case
    {
        int intervals;
        double p;
        int lit;
    };
    // At 20 intervals the ticks are 0.05 apart: 0.545 lights tick 11 at 0.55 but 0.539 does not,
    // so the tolerance lies between 0.005 and 0.011.
    const Case cases[] = {
        {20, 0.0, 1},   // the first tick is lit even at the minimum
        {20, 0.5, 11},  // ticks 0 ... 10
        {20, 0.545, 12}, // tick 11 (0.55) is within the tolerance
        {20, 0.539, 11},
        {20, 1.0, 21},
        {32, 0.25, 9}, // ticks 0 ... 8 of the big dial
    };
    for (const auto& c : cases)
        EXPECT_EQ(litTicks(c.intervals, c.p), c.lit) << c.intervals << " intervals at " << c.p;
}

TEST(WidgetStyle, ArcsOpenAtTheBottom)
{
    // Each family's start and end add to 4 pi, so they sit symmetrically about the angle 2 pi.
    for (const auto& family : {Arcs::macro, Arcs::lower, Arcs::miniPointer})
        EXPECT_NEAR(family.start + family.end(), 4.0f * juce::MathConstants<float>::pi, 1e-5f);

    const auto start = WidgetStyle::pointOnCircle({0.0f, 0.0f}, 1.0f, Arcs::macro.start);
    EXPECT_LT(start.x, 0.0f) << "the arc starts lower left";
    EXPECT_GT(start.y, 0.0f);
}

TEST(MiniHeaderKnob, ValueTextShowsSignedPercentOfHalfTheRange)
{
    // The true argument makes the knob bipolar, showing a signed percent of half its range.
    MiniHeaderKnob tune("TUNE", true);
    tune.setRange(-12.0, 12.0, 0.01);
    MiniHeaderKnob plain("LEVEL", false);
    plain.setRange(0.0, 1.0);

    // Half of the -12 to 12 range is 12, so 6 reads +50% and -3 reads -25%; -0.06 is half a
    // percent and rounds to 0% with no sign.
    const std::pair<double, const char*> bipolarCases[] = {
        {0.0, "0%"}, {6.0, "+50%"}, {12.0, "+100%"}, {-12.0, "-100%"}, {-0.06, "0%"}, {0.12, "+1%"}, {-3.0, "-25%"},
    };
    for (const auto& [semitones, text] : bipolarCases)
    {
        tune.setValue(semitones, juce::dontSendNotification);
        EXPECT_EQ(tune.valueText(), juce::String(text)) << semitones;
    }

    plain.setValue(0.5, juce::dontSendNotification);
    EXPECT_EQ(plain.valueText(), "50%");
}

TEST(HeaderVolumeSlider, ShowsThePositionNotDecibels)
{
    HeaderVolumeSlider volume;
    // The "vol" range: -60 ... +6 dB with a skew of 2, so 0 dB sits at (60 / 66)^2.
    volume.setNormalisableRange(juce::NormalisableRange<double>(-60.0, 6.0, 0.1, 2.0));
    // 0 dB reads 83% because (60 / 66)^2 is about 0.826.
    const std::pair<double, const char*> cases[] = {{0.0, "83%"}, {-60.0, "0%"}, {6.0, "100%"}};
    for (const auto& [db, text] : cases)
    {
        volume.setValue(db, juce::dontSendNotification);
        EXPECT_EQ(volume.valueText(), juce::String(text)) << db;
    }
}

} // namespace tesk::test
