/*
 * Checks the ten factory presets against a hand-written fixture table, and checks what applying a
 * preset does to the processor. Rows are read from factory_presets.txt into name, parameter and
 * voicing columns. The parameter columns are matched in the order of parameterTable rows that have
 * a preset column. The other tests cover index clamping and program names, the number of host
 * notifications, the parameters a preset must not touch, and whether the next block's engine
 * receives the preset's voicing.
 */
#include "core/ProcessBlock.h"
#include "support/ParameterChangeCounter.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{

// The parameters the presets set, in the host's order: the fixture's columns.
std::vector<const char*> presetParameterIds()
{
    // The order is that of parameterTable, so the fixture's parameter columns must be written in
    // the same order. TableMatchesTheMusiciansTable expects 13 of them.
    std::vector<const char*> ids;
    for (const auto& row : parameterTable)
        if (row.presetColumn.exists())
            ids.push_back(row.id);
    return ids;
}

// One non-comment line of the fixture.
struct PresetRow
{
    juce::String name;
    std::vector<float> parameters; // thirteen, switches as 1 or 0
    std::vector<float> voicing;    // eight
};

// Reads the presets from the fixture table, which is written as a musician would read them, so
// that a wrong entry in the compiled table cannot hide behind a copy of itself.
std::vector<PresetRow> readPresetTable()
{
    // TESK_TEST_FIXTURES supplies the fixture folder's path.
    const auto file = juce::File(TESK_TEST_FIXTURES).getChildFile("factory_presets.txt");
    std::vector<PresetRow> rows;
    for (auto line : juce::StringArray::fromLines(file.loadFileAsString()))
    {
        line = line.trim();
        // Blank lines and lines starting with '#' are notes for the reader and give no row.
        if (line.isEmpty() || line.startsWithChar('#'))
            continue;
        // Columns are separated by '|': name, then parameters, then voicing. The empty quote
        // string means no character groups a token.
        const auto columns = juce::StringArray::fromTokens(line, "|", "");
        const auto toValues = [](const juce::String& text) {
            std::vector<float> values;
            // Runs of spaces produce empty tokens, which are skipped. The words on and off stand
            // for the switch values 1 and 0.
            for (const auto& token : juce::StringArray::fromTokens(text, " ", ""))
                if (token.isNotEmpty())
                    values.push_back(token == "on" ? 1.0f : token == "off" ? 0.0f : token.getFloatValue());
            return values;
        };
        // A line with fewer than three columns gets an empty string for each missing one, so its
        // value lists come out short and the size assertions below fail.
        rows.push_back({columns[0].trim(), toValues(columns[1]), toValues(columns[2])});
    }
    return rows;
}

std::vector<float> voicingValues(const EngineVoicing& v)
{
    // The order must match the fixture's eight voicing columns.
    return {v.brightness, v.decayScale, v.warmth, v.presence, v.spare, v.driftCents, v.attackTime, v.width};
}

float plainValue(TeskPianoProcessor& processor, const char* id)
{
    // The raw value is the plain parameter value, e.g. decibels for vol, not the 0 to 1 form that
    // getValue returns.
    return processor.apvts.getRawParameterValue(id)->load();
}

TEST(FactoryPresets, TableMatchesTheMusiciansTable)
{
    const auto expected = readPresetTable();
    const auto& presets = TeskPianoProcessor::factoryPresets();
    ASSERT_EQ(expected.size(), 10u);
    ASSERT_EQ(presets.size(), 10u);

    TeskPianoProcessor processor;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        ASSERT_EQ(expected[i].parameters.size(), 13u);
        const auto ids = presetParameterIds();
        ASSERT_EQ(ids.size(), expected[i].parameters.size());
        ASSERT_EQ(expected[i].voicing.size(), 8u);
        EXPECT_EQ(juce::String(presets[i].name), expected[i].name);
        // Exact equality is used: each fixture number and the compiled table are expected to parse
        // to the same float.
        EXPECT_EQ(voicingValues(presets[i].voicing), expected[i].voicing);

        // Applying the preset is what the host and the editor see.
        processor.applyPreset(static_cast<int>(i));
        EXPECT_EQ(processor.getCurrentProgram(), static_cast<int>(i));
        EXPECT_EQ(processor.getProgramName(static_cast<int>(i)), expected[i].name);
        for (size_t p = 0; p < ids.size(); ++p)
            EXPECT_NEAR(plainValue(processor, ids[p]), expected[i].parameters[p], 1.0e-6f) << ids[p];
    }
}

TEST(FactoryPresets, OriginalVoicingIsTheEngineDefault)
{
    EXPECT_EQ(voicingValues(TeskPianoProcessor::factoryPresets()[0].voicing), voicingValues(EngineVoicing{}));
    const auto& original = TeskPianoProcessor::factoryPresets()[0];
    const EngineParams defaults;
    EXPECT_FLOAT_EQ(original.dynamics, defaults.dynamics);
    EXPECT_FLOAT_EQ(original.reverb, defaults.reverb);
}

TEST(FactoryPresets, IndicesOutsideTheTableAreClamped)
{
    // Each pair is requested index and expected program. Out-of-range indices land on 9 or 0, and
    // 5 stays 5. Preset 4 is applied first, and no case expects 4, so an ignored request would
    // fail.
    const std::tuple<int, int> cases[]{{12, 9}, {42, 9}, {-1, 0}, {-3, 0}, {5, 5}};
    for (const auto& [requested, applied] : cases)
    {
        TeskPianoProcessor processor;
        processor.applyPreset(4);
        processor.setCurrentProgram(requested);
        EXPECT_EQ(processor.getCurrentProgram(), applied) << requested;
        // Checking hammers shows that the clamped preset's values were applied, not only its
        // index.
        EXPECT_NEAR(plainValue(processor, "hammers"), TeskPianoProcessor::factoryPresets()[static_cast<size_t>(applied)].hammers,
                    1.0e-6f);
    }
}

TEST(FactoryPresets, ProgramNames)
{
    TeskPianoProcessor processor;
    EXPECT_EQ(processor.getNumPrograms(), 10);
    // Out-of-range name lookups are expected to give "Marlune" rather than the clamped preset's
    // name: index 10 gives "Marlune", not "Dry".
    const std::pair<int, const char*> cases[]{{-1, "Marlune"}, {10, "Marlune"}, {9, "Dry"}, {0, "Original"}, {6, "Hall"}};
    for (const auto& [index, name] : cases)
        EXPECT_EQ(processor.getProgramName(index), name) << index;

    processor.changeProgramName(2, "Mine");
    // Renaming is expected to have no effect; index 2 keeps its factory name.
    EXPECT_EQ(processor.getProgramName(2), "Bright");
}

TEST(FactoryPresets, ApplyingSendsThirteenChangesWithoutGestures)
{
    TeskPianoProcessor processor;
    test::ParameterChangeCounter counter(processor);
    processor.applyPreset(5);
    // Thirteen is one notification for each preset parameter. A gesture count of zero means no
    // begin or end of a change gesture was reported.
    EXPECT_EQ(counter.changes, 13);
    EXPECT_EQ(counter.gestures, 0);
}

TEST(FactoryPresets, LeavesPedalTuneVolumeAndPanAlone)
{
    TeskPianoProcessor processor;
    // These are plain values; convertTo0to1 below turns each into the normalised form that
    // setValueNotifyingHost takes.
    const std::pair<const char*, float> untouched[]{{"vol", -7.5f}, {"pan", 0.3f}, {"tune", 1.25f}, {"sustain", 0.6f}};
    for (const auto& [id, value] : untouched)
    {
        auto* parameter = processor.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    processor.applyPreset(5);
    for (const auto& [id, value] : untouched)
        EXPECT_NEAR(plainValue(processor, id), value, 1.0e-4f) << id;
    // Preset 5 turns ambience off and sets hammers to 0.94, so the untouched values above are
    // checked against a preset that does change other things.
    EXPECT_FLOAT_EQ(plainValue(processor, "ambience"), 0.0f);
    EXPECT_FLOAT_EQ(plainValue(processor, "ambience_on"), 0.0f);
    EXPECT_FLOAT_EQ(plainValue(processor, "hammers"), 0.94f);

    processor.applyPreset(7);
    EXPECT_FLOAT_EQ(plainValue(processor, "close_on"), 0.0f);
    EXPECT_FLOAT_EQ(plainValue(processor, "close"), 0.0f);
}

TEST(FactoryPresets, MovingAControlKeepsTheProgram)
{
    TeskPianoProcessor processor;
    processor.applyPreset(6);
    auto* reverb = processor.apvts.getParameter("reverb");
    // 0.2 is a normalised value. Moving a dial is expected to leave the current program as it is.
    reverb->setValueNotifyingHost(0.2f);
    EXPECT_EQ(processor.getCurrentProgram(), 6);
}

TEST(FactoryPresets, NextBlockPlaysWithTheNewVoicing)
{
    TeskPianoProcessor processor;
    processor.applyPreset(3);
    test::RecordingEngine engine;
    juce::AudioBuffer<float> buffer(2, 32);
    // The recording engine keeps the voicing it was handed, so preset 3's drift of 5.8 cents and
    // attack of 0.002 show up here after a single empty block.
    processor.processBlockWith(engine, buffer, {});
    EXPECT_FLOAT_EQ(engine.voicing.driftCents, 5.8f);
    EXPECT_FLOAT_EQ(engine.voicing.attackTime, 0.002f);
}

} // namespace
} // namespace tesk
