/*
 * These tests check the parameter set a host sees: its count, order, ids, names, kinds, ranges and
 * defaults. They check that the parameter table fills each engine snapshot member except the
 * voicing exactly once. They also check how the volume skew maps values, how host values snap to
 * each interval, and how the sustain pedal's text converts in both directions, both directly and
 * through the parameter. Each test builds its own processor, so no state carries between tests.
 */
#include "core/SustainText.h"
#include "core/TeskPianoProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace tesk
{
namespace
{

// One row per host parameter. The default is in plain units, not normalised; isSwitch marks an
// AudioParameterBool, whose interval and skew are not checked.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    bool isSwitch;
    float start, end, interval, skew, defaultValue;
};

// What a host must list, in order: layout defaults, before any preset is applied.
const ExpectedParameter expectedParameters[]{
    {"sustain", "Sustain Pedal", false, 0, 1, 0.001f, 1, 0},
    {"expression", "Expression", false, 0, 1, 0.001f, 1, 0.92f},
    {"dynamics", "Dynamics / Felt", false, 0, 1, 0.001f, 1, 0.52f},
    {"character", "Intimate Character", false, 0, 1, 0.001f, 1, 0.56f},
    {"ribbon", "Ribbon Mic", false, 0, 1, 0.001f, 1, 0.82f},
    {"ribbon_on", "Ribbon Enable", true, 0, 1, 1, 1, 1},
    {"close", "Close Mic", false, 0, 1, 0.001f, 1, 0.64f},
    {"close_on", "Close Enable", true, 0, 1, 1, 1, 1},
    {"ambience", "Ambience Mic", false, 0, 1, 0.001f, 1, 0.46f},
    {"ambience_on", "Ambience Enable", true, 0, 1, 1, 1, 1},
    {"reverb", "Reverb", false, 0, 1, 0.001f, 1, 0.46f},
    {"tightness", "Tightness", false, 0, 1, 0.001f, 1, 0.52f},
    {"hammers", "Hammers", false, 0, 1, 0.001f, 1, 0.38f},
    {"pedal", "Pedal Resonance", false, 0, 1, 0.001f, 1, 0.44f},
    {"tune", "Tune", false, -12, 12, 0.01f, 1, 0},
    {"pan", "Pan", false, -1, 1, 0.01f, 1, 0},
    {"vol", "Master Volume", false, -60, 6, 0.1f, 2, 0},
};

TEST(ParameterSet, HostListsSeventeenParametersInOrderWithTheirRangesAndDefaults)
{
    TeskPianoProcessor processor;
    const auto& parameters = processor.getParameters();
    // Asserted before the loop because the loop indexes the 17-row expected table by the host's
    // index, and a longer list would read past its end.
    ASSERT_EQ(parameters.size(), 17);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE(expected.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);

        EXPECT_EQ(parameter->getParameterID(), expected.id);
        // A maximum length of 100 is longer than every name, so each name is compared untruncated.
        EXPECT_EQ(parameter->getName(100), expected.name);
        EXPECT_EQ(parameter->getVersionHint(), 1);
        EXPECT_EQ(dynamic_cast<juce::AudioParameterBool*>(parameter) != nullptr, expected.isSwitch);
        EXPECT_TRUE(parameter->isAutomatable());
        EXPECT_FALSE(parameter->isMetaParameter());
        // Only the first parameter, the sustain pedal, carries a unit label.
        EXPECT_EQ(parameter->getLabel(), juce::String(i == 0 ? "CC64" : ""));

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, expected.start);
        EXPECT_FLOAT_EQ(range.end, expected.end);
        if (!expected.isSwitch)
        {
            EXPECT_FLOAT_EQ(range.interval, expected.interval);
            EXPECT_FLOAT_EQ(range.skew, expected.skew);
            EXPECT_FALSE(range.symmetricSkew);
        }
        // getDefaultValue is normalised, so it is converted back to plain units before comparing;
        // for example, vol's default is compared as 0 dB.
        EXPECT_NEAR(parameter->convertFrom0to1(parameter->getDefaultValue()), expected.defaultValue, 1.0e-6f);
    }
}

// The snapshot is filled by walking the parameter table: each of its members but the voicing,
// which comes from the presets, must be some parameter's, and no two parameters may share one.
TEST(ParameterSet, EverySnapshotMemberButTheVoicingIsFilledByOneParameter)
{
    EngineParams params;
    std::vector<const void*> filled;
    for (const auto& row : parameterTable)
    {
        const auto& field = row.snapshotField;
        // A row names either a float member or a bool member; a row with neither adds no address
        // and leaves its member counted as unfilled.
        if (field.number != nullptr)
            filled.push_back(&(params.*field.number));
        else if (field.onOff != nullptr)
            filled.push_back(&(params.*field.onOff));
    }

    std::vector<const void*> members;
    // membersOf yields references to every snapshot member; the fold expression records each one's
    // address.
    std::apply([&members](auto&... member) { (members.push_back(&member), ...); }, membersOf(params));
    members.erase(std::remove(members.begin(), members.end(), &params.voicing), members.end());

    // Sorting both lists turns the comparison into a multiset check. A member filled by two rows
    // leaves a duplicate address, and an unfilled member leaves one missing; either makes the
    // lists differ.
    std::sort(filled.begin(), filled.end());
    std::sort(members.begin(), members.end());
    EXPECT_EQ(filled, members);
}

TEST(ParameterSet, VolumeSkewGivesTheLoudEndMoreTravel)
{
    TeskPianoProcessor processor;
    auto* vol = processor.apvts.getParameter("vol");
    // The range spans 66 dB from -60 to 6, so 0 dB lies 60/66 of the way along; a skew of 2
    // squares that proportion, giving about 0.8264.
    EXPECT_NEAR(vol->convertTo0to1(0.0f), std::pow(60.0f / 66.0f, 2.0f), 1.0e-6f);
    EXPECT_NEAR(vol->convertTo0to1(0.0f), 0.8264f, 1.0e-4f);
    // Going back, the square root is applied: -60 + 66 × sqrt(0.5) ≈ -13.33, which the 0.1
    // interval snaps to -13.3.
    EXPECT_NEAR(vol->convertFrom0to1(0.5f), -13.3f, 0.05f);
}

TEST(ParameterSet, HostValuesSnapToTheInterval)
{
    TeskPianoProcessor processor;
    const std::pair<const char*, std::pair<float, float>> cases[]{
        {"tune", {3.14159f, 3.14f}},
        {"vol", {-12.34f, -12.3f}},
        {"reverb", {0.12345f, 0.123f}},
    };
    for (const auto& [id, values] : cases)
    {
        auto* parameter = processor.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(values.first));
        // The raw value is the snapped plain value. The intervals are 0.01 for tune, 0.1 for vol
        // and 0.001 for reverb, so 3.14159 becomes 3.14, -12.34 becomes -12.3 and 0.12345 becomes
        // 0.123.
        EXPECT_NEAR(processor.apvts.getRawParameterValue(id)->load(), values.second, 1.0e-4f) << id;
    }
}

TEST(SustainText, ValueToText)
{
    // Below 0.08 reads Off, below 0.5 reads Half-Pedal, and 0.5 or more reads On. The number is
    // value × 127 rounded, so 0.499 gives 63.37, shown as 63, and 0.5 gives 63.5, shown as 64.
    const std::pair<float, const char*> cases[]{
        {0.0f, "Off (0)"},          {0.079f, "Off (10)"}, {0.08f, "Half-Pedal (10)"},
        {0.499f, "Half-Pedal (63)"}, {0.5f, "On (64)"},    {1.0f, "On (127)"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(sustainValueToText(value), text) << value;
}

TEST(SustainText, TextToValue)
{
    // The words on, off, true and false are matched ignoring case and surrounding spaces. Whole
    // numbers above 1 are read as MIDI values and clamped, so 300 gives 1. Text up to 1, such as
    // 0.3 or 1, is taken as already normalised. Negatives give 0, and unrecognised text gives 0,
    // including the pedal's own display text.
    const std::pair<const char*, float> cases[]{
        {"  ON  ", 1.0f}, {"False", 0.0f}, {"64", 64.0f / 127.0f}, {"127", 1.0f}, {"300", 1.0f},
        {"0.3", 0.3f},    {"1", 1.0f},     {"-5", 0.0f},           {"pedal", 0.0f}, {"On (127)", 0.0f},
        {"true", 1.0f},   {"off", 0.0f},
    };
    for (const auto& [text, value] : cases)
        EXPECT_NEAR(sustainTextToValue(text), value, 1.0e-6f) << text;
}

TEST(SustainText, HostSeesThePedalTextsThroughTheParameter)
{
    TeskPianoProcessor processor;
    auto* sustain = processor.apvts.getParameter("sustain");
    // getText takes a normalised value; on this 0..1 range it equals the plain value.
    EXPECT_EQ(sustain->getText(0.5f, 100), "On (64)");
    EXPECT_EQ(sustain->getText(0.079f, 100), "Off (10)");
    // The host's value snaps to the 0.001 interval.
    EXPECT_NEAR(sustain->getValueForText("64"), 64.0f / 127.0f, 0.0005f);
    EXPECT_FLOAT_EQ(sustain->getValueForText("on"), 1.0f);
}

} // namespace
} // namespace tesk
