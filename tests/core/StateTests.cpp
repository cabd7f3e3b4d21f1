/*
 * Checks that a processor's state survives being saved to a binary block and restored into another
 * instance: parameters, program index, the voicing the engine is handed, and the editor scale. It
 * also checks that unusable blocks leave an instance exactly as it was, and how out-of-range or
 * missing preset indices and editor-scale values are treated. Every test builds its own
 * processors, and saveState and restoreState do the conversion. allValues gives a snapshot that
 * can be compared, and voicingOfNextBlock shows what a restored instance would actually play.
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

using test::allValues;
using test::setPlain;

// Runs one 16-sample stereo block with no MIDI through a recording engine and returns the voicing
// the engine was given. This checks the sound a restore selects, not only the program number the
// processor reports.
EngineVoicing voicingOfNextBlock(TeskPianoProcessor& processor)
{
    test::RecordingEngine engine;
    juce::AudioBuffer<float> buffer(2, 16);
    processor.processBlockWith(engine, buffer, {});
    return engine.voicing;
}

TEST(State, RoundTripIntoAFreshInstance)
{
    TeskPianoProcessor original;
    original.applyPreset(7);
    // The values mix negative and fractional numbers with a switch turned off, so a round trip
    // that rounded, clamped or reset any of them would make the snapshots differ.
    const std::pair<const char*, float> values[]{{"sustain", 0.25f}, {"reverb", 0.2f}, {"ribbon_on", 0.0f},
                                                 {"tune", -4.37f},   {"pan", -0.6f},   {"vol", -18.5f}};
    for (const auto& [id, value] : values)
        setPlain(original, id, value);

    TeskPianoProcessor restored;
    restoreState(restored, saveState(original));
    EXPECT_EQ(allValues(restored), allValues(original));
    EXPECT_EQ(restored.getCurrentProgram(), 7);
    EXPECT_EQ(restored.getProgramName(restored.getCurrentProgram()), "Tape");
    // 8.2 cents of drift is the value expected from program 7's voicing, so this fails if the
    // index is restored but the engine still receives the default voicing.
    EXPECT_FLOAT_EQ(voicingOfNextBlock(restored).driftCents, 8.2f);

    // Saving again gives the same document.
    EXPECT_EQ(saveState(restored), saveState(original));
}

// A value changed after applying a preset must win. If a restore re-applied program 6 after
// setting the saved parameters, reverb would fall back to the preset's value.
TEST(State, UserChangesAfterAPresetSurvive)
{
    TeskPianoProcessor original;
    original.applyPreset(6);
    setPlain(original, "reverb", 0.2f);

    TeskPianoProcessor restored;
    restoreState(restored, saveState(original));
    // A tolerance rather than exact equality, because the value passes through text in the saved
    // document.
    EXPECT_NEAR(restored.apvts.getRawParameterValue("reverb")->load(), 0.2f, 1.0e-6f);
    EXPECT_EQ(restored.getCurrentProgram(), 6);
}

TEST(State, SavedDocumentHoldsEveryParameterAndThePresetIndex)
{
    TeskPianoProcessor processor;
    processor.applyPreset(2);
    const auto block = saveState(processor);
    // Unwraps the binary framing that saveState puts around the XML; a null result means the block
    // is not in that framing.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("TeskPianoParams"));
    // The default of -1 makes a missing attribute fail instead of passing as some valid index.
    EXPECT_EQ(xml->getIntAttribute("presetIndex", -1), 2);

    juce::StringArray ids;
    for (auto* param : xml->getChildWithTagNameIterator("PARAM"))
        ids.add(param->getStringAttribute("id"));
    // The count pins the document to exactly 17 PARAM children, and the loop then checks that each
    // id from parameterTable is one of them.
    EXPECT_EQ(ids.size(), 17);
    for (const auto& parameter : parameterTable)
        EXPECT_TRUE(ids.contains(parameter.id)) << parameter.id;
}

// Parses the text and wraps it in the same binary framing the processor saves. The parse result is
// dereferenced without a check, so every caller must pass text that parses.
juce::MemoryBlock wrapXml(const juce::String& text)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(text), block);
    return block;
}

TEST(State, UnusableDataChangesNothing)
{
    // Well-formed, but with a different root tag, so a restore that read any PARAM list without
    // checking the root would take reverb 0.9 and program 3.
    const auto foreignRoot = wrapXml(R"(<OtherPlugin presetIndex="3"><PARAM id="reverb" value="0.9"/></OtherPlugin>)");

    TeskPianoProcessor reference;
    reference.applyPreset(4);
    setPlain(reference, "pan", 0.5f);
    auto valid = saveState(reference);
    // The first half of a valid state, so the document ends partway through.
    juce::MemoryBlock truncated(valid.getData(), valid.getSize() / 2);

    // A fixed seed makes the noise the same bytes on every run, so a failure can be reproduced.
    juce::Random random(1234);
    juce::MemoryBlock noise(300);
    random.fillBitsRandomly(noise.getData(), noise.getSize());

    // Our framing around a document that breaks off in a malformed UTF-8 sequence, as a damaged
    // project file might.
    const char brokenText[] = "<TeskPianoParams presetIndex=\"5\"><PARAM id=\"reverb\" value=\"0.3\"/\xc8\xc3P\x01>";
    // Builds the framing by hand: a header int, the length (sizeof counts the trailing null), then
    // the text bytes.
    juce::MemoryOutputStream broken;
    broken.writeInt(0x21324356);
    broken.writeInt(static_cast<int>(sizeof(brokenText)));
    broken.write(brokenText, sizeof(brokenText));

    // A document whose element repeats an attribute: the tree and the parameter would disagree.
    const auto repeated = wrapXml(R"(<TeskPianoParams><PARAM id="ambience" value="0" value="0.89"/></TeskPianoParams>)");

    // Damaged states whose markup (a '<' inside a tag, a stray declaration, '&' that starts no
    // reference, unbalanced quotes) sends JUCE's XML parser into an endless loop.
    const auto fixture = [](const char* name) {
        juce::MemoryBlock block;
        // The result of loadFileAsData is ignored here; the size assertions below catch a missing
        // file, which would otherwise give an empty block and only repeat the "empty" case.
        juce::File(TESK_TEST_FIXTURES).getChildFile(name).loadFileAsData(block);
        return block;
    };
    const auto looping = fixture("state-with-looping-markup.bin");
    const auto ampersands = fixture("state-with-stray-ampersands.bin");
    const auto quotes = fixture("state-with-unbalanced-quotes.bin");
    ASSERT_GT(looping.getSize(), 100u);
    ASSERT_GT(ampersands.getSize(), 100u);
    ASSERT_GT(quotes.getSize(), 100u);

    const std::pair<const char*, juce::MemoryBlock> cases[]{{"foreign root", foreignRoot},
                                                            {"looping markup", looping},
                                                            {"stray ampersands", ampersands},
                                                            {"unbalanced quotes", quotes},
                                                            {"repeated attribute", repeated},
                                                            {"empty", {}},
                                                            {"truncated", truncated},
                                                            {"random bytes", noise},
                                                            {"broken UTF-8", broken.getMemoryBlock()}};

    // Each case starts from a fresh instance on program 8 with vol moved away from the preset. A
    // restore that reset to defaults, re-applied a preset or took part of the data would change
    // the snapshot, the program or the voicing.
    for (const auto& [what, blob] : cases)
    {
        TeskPianoProcessor processor;
        processor.applyPreset(8);
        setPlain(processor, "vol", -3.0f);
        const auto before = allValues(processor);

        restoreState(processor, blob);
        EXPECT_EQ(allValues(processor), before) << what;
        EXPECT_EQ(processor.getCurrentProgram(), 8) << what;
        // 0.075 is the attack time expected from program 8's voicing, so this checks that the
        // engine is still handed the same voicing after the failed restore.
        EXPECT_FLOAT_EQ(voicingOfNextBlock(processor).attackTime, 0.075f) << what;
    }
}

TEST(State, OutOfRangePresetIndexIsKeptAndPlaysTheNearestVoicing)
{
    // Each case: a stored index outside the preset list, the preset whose voicing it should play
    // (25 maps to the last one, "Dry", and -4 to the first, "Original"), and that preset's
    // expected drift.
    const std::tuple<int, const char*, float> cases[]{{25, "Dry", 0.2f}, {-4, "Original", 0.6f}};
    for (const auto& [index, nearest, drift] : cases)
    {
        TeskPianoProcessor processor;
        restoreState(processor, wrapXml("<TeskPianoParams presetIndex=\"" + juce::String(index)
                                        + "\"><PARAM id=\"reverb\" value=\"0.33\"/></TeskPianoParams>"));
        // The index is kept exactly as stored, not clamped; only the voicing chosen for playback
        // is clamped.
        EXPECT_EQ(processor.getCurrentProgram(), index);
        // An index outside the list gets this name instead of a factory preset's name.
        EXPECT_EQ(processor.getProgramName(index), "Marlune");
        EXPECT_FLOAT_EQ(voicingOfNextBlock(processor).driftCents, drift) << nearest;
        EXPECT_NEAR(processor.apvts.getRawParameterValue("reverb")->load(), 0.33f, 1.0e-6f);
    }
}

// The host's request for the slot it clamped 25 to (9, the last of ten) must be taken as a resync.
// Applying program 9 here would overwrite the restored reverb.
TEST(State, HostResyncingItsProgramListAfterAnOutOfRangeRestoreKeepsTheRestoredValues)
{
    TeskPianoProcessor processor;
    restoreState(processor, wrapXml(R"(<TeskPianoParams presetIndex="25"><PARAM id="reverb" value="0.33"/></TeskPianoParams>)"));

    // The VST3 wrapper maps program 25 onto its last list entry and asks for that program.
    processor.setCurrentProgram(9);
    EXPECT_EQ(processor.getCurrentProgram(), 25);
    EXPECT_NEAR(processor.apvts.getRawParameterValue("reverb")->load(), 0.33f, 1.0e-6f);

    // Any other program is a real choice.
    processor.setCurrentProgram(2);
    EXPECT_EQ(processor.getCurrentProgram(), 2);
    // 0.72 is program 2's reverb, so a real program change does apply the preset's values.
    EXPECT_NEAR(processor.apvts.getRawParameterValue("reverb")->load(), 0.72f, 1.0e-6f);
}

// Without a presetIndex attribute the current program stays as it is, while the PARAM values in
// the document are still applied.
TEST(State, MissingPresetIndexKeepsTheProgram)
{
    TeskPianoProcessor processor;
    processor.applyPreset(3);
    restoreState(processor, wrapXml(R"(<TeskPianoParams><PARAM id="hammers" value="0.7"/></TeskPianoParams>)"));
    EXPECT_EQ(processor.getCurrentProgram(), 3);
    EXPECT_NEAR(processor.apvts.getRawParameterValue("hammers")->load(), 0.7f, 1.0e-6f);
}

} // namespace
} // namespace tesk

namespace tesk
{
namespace
{

// editorScale lives on the processor beside the parameters and is saved as an attribute of the
// root element.
TEST(EditorScaleInState, IsSavedAndRestored)
{
    TeskPianoProcessor saved;
    saved.editorScale = 1.5f;
    const auto block = saveState(saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_NE(xml, nullptr);
    // getDoubleAttribute falls back to 0 when the attribute is absent, so a missing attribute
    // fails this check.
    EXPECT_NEAR(xml->getDoubleAttribute("editorScale"), 1.5, 1.0e-6);

    TeskPianoProcessor restored;
    restoreState(restored, block);
    EXPECT_NEAR(restored.editorScale.load(), 1.5f, 1.0e-6f);
    // Adding the scale to the document must not disturb any parameter value.
    EXPECT_EQ(allValues(restored), allValues(saved));
}

TEST(EditorScaleInState, StateFromBeforeResizingOpensAtDesignSizeAndLoadsAsBefore)
{
    juce::MemoryBlock block;
    ASSERT_TRUE(juce::File(TESK_TEST_FIXTURES)
                    .getChildFile("state-saved-before-the-window-could-resize.bin")
                    .loadFileAsData(block));

    TeskPianoProcessor processor;
    processor.editorScale = 2.0f; // a window made larger before the old project was loaded
    restoreState(processor, block);
    // A state with no editorScale attribute resets the scale to the design size of 1.0; it does
    // not keep the 2.0 the instance had before.
    EXPECT_NEAR(processor.editorScale.load(), 1.0f, 1.0e-6f);
    EXPECT_EQ(processor.getCurrentProgram(), 6);
    EXPECT_NEAR(processor.apvts.getRawParameterValue("reverb")->load(), 0.2f, 1.0e-6f);
    EXPECT_NEAR(processor.apvts.getRawParameterValue("vol")->load(), -3.0f, 1.0e-6f);
    // The scale must stay out of the parameter tree, so loading an old state never adds it there.
    EXPECT_FALSE(processor.apvts.state.hasProperty("editorScale"));
}

TEST(EditorScaleInState, OutOfRangeOrForeignValuesAreLimitedOrIgnored)
{
    // Scales inside 0.75 to 2.0 are kept, as 1.25 is. Numbers outside that range are clamped: 9
    // becomes 2.0, and 0.1 or -4 become 0.75. Text that is not a usable finite number ("abc",
    // empty, "nan", or "1e999", which overflows) falls back to 1.0.
    const std::pair<const char*, float> cases[]{
        {"1.25", 1.25f}, {"9", 2.0f}, {"0.1", 0.75f}, {"-4", 0.75f}, {"abc", 1.0f}, {"", 1.0f}, {"nan", 1.0f},
        {"1e999", 1.0f},
    };
    for (const auto& [text, expected] : cases)
    {
        TeskPianoProcessor processor;
        // Starting at 1.5 shows that the fallback really sets 1.0 rather than leaving the previous
        // scale.
        processor.editorScale = 1.5f;
        restoreState(processor, wrapXml(juce::String(R"(<TeskPianoParams editorScale=")") + text
                                        + R"("><PARAM id="hammers" value="0.7"/></TeskPianoParams>)"));
        EXPECT_NEAR(processor.editorScale.load(), expected, 1.0e-6f) << text;
    }
}

} // namespace
} // namespace tesk
