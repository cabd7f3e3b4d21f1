/*
 * These tests cover the player settings: velocity curve, fixed velocity and polyphony. The
 * processor keeps these apart from the host's parameters. strikeSeen runs one note-on through
 * processBlockWith into a RecordingEngine and reads back the strike the engine was given. The
 * tests check each curve's numbers, that every curve rises and stays audible, and what the
 * processor reports as the last strike. They also check that the settings survive a save and
 * restore, that older states fall back to defaults, and that foreign attribute values are clamped
 * or ignored.
 */
#include "core/ProcessBlock.h"
#include "ParameterTestSupport.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{

using test::restoreState;
using test::saveState;

// The strike the engine is given for a note-on of MIDI velocity `velocity`.
float strikeSeen(TeskPianoProcessor& processor, int velocity)
{
    test::RecordingEngine engine;
    juce::AudioBuffer<float> buffer(2, 32);
    juce::MidiBuffer midi;
    // The note sits 4 samples into a 32-sample stereo block, so the engine is told about it inside
    // the block.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(velocity)), 4);
    processor.processBlockWith(engine, buffer, midi);
    const auto notes = engine.callsNamed("noteOn");
    // Returns -1 unless exactly one note-on reached the engine; no strike between 0 and 1 can
    // equal -1, so a missing or doubled note fails the comparison.
    return notes.size() == 1 ? notes.front().value : -1.0f;
}

// Polyphony keeps the default from Values; only the curve and fixed velocity are set.
PlayerSettings::Values withCurve(VelocityCurve curve, int fixedVelocity = FixedVelocity::standard)
{
    PlayerSettings::Values values;
    values.velocityCurve = curve;
    values.fixedVelocity = fixedVelocity;
    return values;
}

TEST(VelocityCurve, EachCurveGivesTheEngineItsStrike)
{
    struct Case
    {
        VelocityCurve curve;
        int fixedVelocity;
        int played;
        float struck;
    };
    // clang-format off
    const Case cases[]{
        // A light touch reaches the loudest strike before the top of the keyboard's range.
        {VelocityCurve::veryLight, 100, 100, 1.0f},      {VelocityCurve::veryLight, 100, 127, 1.0f},
        {VelocityCurve::veryLight, 100, 50, 0.70711f},   {VelocityCurve::light, 100, 112, 1.0f},
        {VelocityCurve::light, 100, 56, 0.61557f},       {VelocityCurve::light, 100, 100, 0.92373f},
        // A heavy touch asks for more force all the way and still tops out at 127.
        {VelocityCurve::heavy, 100, 127, 1.0f},          {VelocityCurve::heavy, 100, 64, 0.35774f},
        {VelocityCurve::veryHeavy, 100, 64, 0.22143f},   {VelocityCurve::veryHeavy, 100, 127, 1.0f},
        // The softest note stays a note under the heaviest curve.
        {VelocityCurve::veryHeavy, 100, 1, 1.0f / 127.0f},
        // A fixed velocity ignores the keyboard.
        {VelocityCurve::fixed, 100, 1, 100.0f / 127.0f}, {VelocityCurve::fixed, 100, 127, 100.0f / 127.0f},
        {VelocityCurve::fixed, 127, 20, 1.0f},           {VelocityCurve::fixed, 1, 90, 1.0f / 127.0f},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        // A fresh processor for each case keeps one case's settings from leaking into the next.
        TeskPianoProcessor processor;
        processor.setPlayerSettings(withCurve(c.curve, c.fixedVelocity));
        EXPECT_NEAR(strikeSeen(processor, c.played), c.struck, 2.0e-5f)
            << shapeOf(c.curve).stateName << " " << c.fixedVelocity << ", velocity " << c.played;
    }
}

// No settings are applied here, so this relies on linear being a new processor's curve. ASSERT_EQ
// demands the engine gets exactly JUCE's float velocity for every value from 1 to 127.
TEST(VelocityCurve, LinearPassesEveryVelocityThroughUntouched)
{
    TeskPianoProcessor processor;
    for (int velocity = 1; velocity <= 127; ++velocity)
        ASSERT_EQ(strikeSeen(processor, velocity), juce::MidiMessage::noteOn(1, 60, juce::uint8(velocity)).getFloatVelocity())
            << velocity;
}

TEST(VelocityCurve, EveryShapeRisesWithVelocityAndStaysAudible)
{
    for (const auto& shape : velocityCurves)
    {
        // Fixed is skipped because it ignores the played velocity and so does not rise with it.
        if (shape.curve == VelocityCurve::fixed)
            continue;
        float previous = 0.0f;
        for (int velocity = 1; velocity <= 127; ++velocity)
        {
            // strikeVelocity is called directly with a normalised velocity, v / 127, bypassing the
            // processor.
            const float struck = strikeVelocity(shape.curve, FixedVelocity::standard, float(velocity) / 127.0f);
            ASSERT_GE(struck, previous) << shape.stateName << " at " << velocity;
            // A floor of 1/127 means even velocity 1 under the heaviest curve still strikes a
            // note.
            ASSERT_GE(struck, 1.0f / 127.0f) << shape.stateName << " at " << velocity;
            ASSERT_LE(struck, 1.0f) << shape.stateName << " at " << velocity;
            previous = struck;
        }
        // After the loop, previous holds the strike for velocity 127.
        EXPECT_EQ(previous, 1.0f) << shape.stateName << ": the top velocity strikes loudest";
    }
    // A velocity of 0, or not a number, is a note-off under every curve.
    for (const auto& shape : velocityCurves)
    {
        // Checked for fixed as well: a zero velocity stays zero and NaN passes through as NaN
        // rather than being replaced by the fixed value.
        EXPECT_EQ(strikeVelocity(shape.curve, 100, 0.0f), 0.0f) << shape.stateName;
        EXPECT_TRUE(std::isnan(strikeVelocity(shape.curve, 100, NAN))) << shape.stateName;
    }
}

TEST(VelocityCurve, NotesFromTheWindowFollowTheCurveAndTheLastStrikeIsReported)
{
    TeskPianoProcessor processor;
    processor.setPlayerSettings(withCurve(VelocityCurve::fixed, 64));
    EXPECT_EQ(processor.getLastStrike().played, 0) << "nothing played yet";

    // A note pushed from the window at 0.9 is queued and only reaches the engine in the next
    // processed block.
    processor.pushNoteOn(60, 0.9f);
    test::RecordingEngine engine;
    juce::AudioBuffer<float> buffer(2, 32);
    processor.processBlockWith(engine, buffer, {});
    ASSERT_EQ(engine.callsNamed("noteOn").size(), 1u);
    EXPECT_FLOAT_EQ(engine.callsNamed("noteOn").front().value, 64.0f / 127.0f);

    const auto first = processor.getLastStrike();
    // The played velocity is reported on the MIDI scale: 0.9 × 127 = 114.3, reported as 114. The
    // struck value is the fixed 64.
    EXPECT_EQ(first.played, 114);
    EXPECT_EQ(first.struck, 64);

    // Plays the same 114 from MIDI. The count still changes even though played and struck match
    // the previous note, so a reader can tell two equal notes apart.
    strikeSeen(processor, 114);
    const auto second = processor.getLastStrike();
    EXPECT_EQ(second.played, 114);
    EXPECT_NE(second.count, first.count) << "the same velocities again still count as a new note";
}

TEST(PlayerSettingsState, RoundTripsAndLeavesTheHostsParametersAlone)
{
    TeskPianoProcessor original;
    const int parametersBefore = original.getParameters().size();
    // The aggregate order is curve, fixed velocity, polyphony, as the checks below read them.
    original.setPlayerSettings({VelocityCurve::heavy, 88, 192});

    TeskPianoProcessor restored;
    restoreState(restored, saveState(original));
    const auto values = restored.getPlayerSettings();
    EXPECT_EQ(values.velocityCurve, VelocityCurve::heavy);
    EXPECT_EQ(values.fixedVelocity, 88);
    EXPECT_EQ(values.polyphony, 192);
    // Restoring also passes the polyphony on to the engine, not only to the stored settings.
    EXPECT_EQ(restored.engine.polyphony(), 192);
    EXPECT_EQ(restored.getParameters().size(), parametersBefore);
    EXPECT_EQ(parametersBefore, 17);
    EXPECT_FALSE(restored.apvts.state.hasProperty("velocityCurve")) << "kept by the processor, not the tree";
    // Saving the restored instance gives a byte-identical block, so nothing is lost or added in
    // the round trip.
    EXPECT_EQ(saveState(restored), saveState(original));
}

TEST(PlayerSettingsState, StatesWithoutThemPlayAsBefore)
{
    // A project saved by an earlier version, opened in an instance the player had set otherwise.
    juce::MemoryBlock old;
    ASSERT_TRUE(juce::File(TESK_TEST_FIXTURES).getChildFile("state-saved-before-the-window-could-resize.bin").loadFileAsData(old));
    TeskPianoProcessor processor;
    // Non-default settings are set first, so the test shows that restoring an older state resets
    // them rather than leaving them as they were.
    processor.setPlayerSettings({VelocityCurve::veryLight, 30, 256});
    restoreState(processor, old);

    const auto values = processor.getPlayerSettings();
    EXPECT_EQ(values.velocityCurve, VelocityCurve::linear);
    EXPECT_EQ(values.polyphony, defaultPolyphony);
    EXPECT_EQ(processor.engine.polyphony(), defaultPolyphony);
    // With the linear curve back in place, velocity 77 reaches the engine untouched.
    EXPECT_EQ(strikeSeen(processor, 77), juce::MidiMessage::noteOn(1, 60, juce::uint8(77)).getFloatVelocity());
}

TEST(PlayerSettingsState, ForeignValuesAreLimitedOrIgnored)
{
    struct Case
    {
        const char* attributes;
        VelocityCurve curve;
        int fixedVelocity;
        int polyphony;
    };
    // Fixed velocity is clamped to 1..127, and text that is unreadable or overflows gives 100.
    // Polyphony is clamped to 64..256, with 130 kept as is. Curve names match only in their exact
    // case, so "LIGHT" and an empty name both give linear. Spaces around " 42 " are ignored.
    const Case cases[]{
        {R"(velocityCurve="light" fixedVelocity="300" polyphony="9999")", VelocityCurve::light, 127, 256},
        {R"(velocityCurve="LIGHT" fixedVelocity="0" polyphony="3")", VelocityCurve::linear, 1, 64},
        {R"(velocityCurve="" fixedVelocity="abc" polyphony="1e3")", VelocityCurve::linear, 100, 64},
        {R"(velocityCurve="fixed" fixedVelocity=" 42 " polyphony="-128")", VelocityCurve::fixed, 42, 64},
        {R"(velocityCurve="very-heavy" fixedVelocity="99999999999" polyphony="130")", VelocityCurve::veryHeavy, 100, 130},
    };
    for (const auto& c : cases)
    {
        // A minimal state: the settings as attributes on the root element, plus one parameter.
        const juce::String xml = juce::String("<TeskPianoParams ") + c.attributes
                                 + R"(><PARAM id="hammers" value="0.7"/></TeskPianoParams>)";
        juce::MemoryBlock block;
        // copyXmlToBinary writes JUCE's binary XML form, which setStateInformation is expected to
        // read.
        juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xml), block);
        TeskPianoProcessor processor;
        restoreState(processor, block);
        const auto values = processor.getPlayerSettings();
        EXPECT_EQ(values.velocityCurve, c.curve) << c.attributes;
        EXPECT_EQ(values.fixedVelocity, c.fixedVelocity) << c.attributes;
        EXPECT_EQ(values.polyphony, c.polyphony) << c.attributes;
    }
}

} // namespace
} // namespace tesk
