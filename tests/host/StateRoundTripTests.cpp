// Saving an instance's state through the VST3 interface and restoring it into a fresh instance.
#include "HostTestSupport.h"
#include "ParameterCatalogue.h"
#include "PluginSettings.h"
#include "StateFile.h"

#include <gtest/gtest.h>

#include <map>

namespace tesk::hosttest
{
namespace
{

// One block size serves to prepare both instances and to deliver changes, so the saved and the
// restored instance run alike.
constexpr int blockSize = 512;

// One setup applied before saving, and what the saved instance must then show.
struct RoundTripCase
{
    const char* name;
    const char* program; // empty: keep "Original"
    std::vector<render::ParameterSetting> parameters;
    // Index that getCurrentProgram must report on the source and again on the restored instance.
    int expectedProgram;
    // Displayed texts checked on the source only. The restored instance is compared against all of
    // the source's own texts, not just these.
    std::map<juce::String, juce::String> expectedTexts;
};

// Cases show by name in test output.
void PrintTo(const RoundTripCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// Keys the texts by parameter id so two maps compare as whole sets. Only plugin-origin entries
// from the catalogue count, and all others are skipped.
std::map<juce::String, juce::String> ownParameterTexts(juce::AudioPluginInstance& instance)
{
    std::map<juce::String, juce::String> texts;
    for (const auto& entry : render::catalogueParameters(instance))
        if (entry.origin == render::ParameterOrigin::plugin)
            texts[entry.id] = entry.parameter->getCurrentValueAsText();
    return texts;
}

// Expected texts are the displayed, rounded values: "tune" set to 3.14159 shows "3.14". Ids that
// were never set, such as "dynamics", check values that no setting touched. In
// ProgramThenParameter, reverb set after "Hall" shows 0.200 while ambience and character keep the
// program's values.
const RoundTripCase roundTripCases[] = {
    {"ParametersOnly",
     "",
     {{"reverb", "0.2"}, {"tune", "3.14159"}, {"vol", "-12.34"}, {"pan", "-0.5"}, {"sustain", "64"},
      {"ribbon_on", "off"}, {"hammers", "0.9"}},
     0,
     {{"reverb", "0.200"}, {"tune", "3.14"}, {"vol", "-12.3"}, {"pan", "-0.50"}, {"sustain", "On (64)"},
      {"ribbon_on", "Off"}, {"hammers", "0.900"}, {"dynamics", "0.540"}}},
    // A value moved after choosing a program survives, and the program stays chosen.
    {"ProgramThenParameter",
     "Hall",
     {{"reverb", "0.2"}},
     6,
     {{"reverb", "0.200"}, {"ambience", "0.960"}, {"character", "0.920"}, {"vol", "0.0"}}},
    {"ProgramOnly", "Tape", {}, 7, {{"close_on", "Off"}, {"close", "0.000"}, {"ribbon", "0.980"}}},
    {"LastProgramWithTheValuesNoProgramHolds",
     "Dry",
     {{"tune", "-7"}, {"vol", "-3"}, {"pan", "1"}, {"sustain", "1"}},
     9,
     {{"ambience_on", "Off"}, {"reverb", "0.040"}, {"tune", "-7.00"}, {"vol", "-3.0"}, {"pan", "1.00"},
      {"sustain", "On (127)"}}},
};

class StateRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(StateRoundTrip, FreshInstanceRestoresEveryValueAndTheProgram)
{
    const auto& testCase = GetParam();

    auto source = loadPreparedPlugin(48000.0, blockSize);
    render::PluginSettings settings;
    settings.program = testCase.program;
    settings.parameters = testCase.parameters;
    // Settings are applied and the host view refreshed before any text is read, because the texts
    // below come from the catalogue's parameters.
    render::applySettings(*source.instance, settings, blockSize);
    render::refreshHostView(*source.instance);

    // ASSERT rather than EXPECT: a source that was not set up would make the round-trip comparison
    // meaningless. at() throws for an id that is not a plugin-origin parameter.
    const auto sourceTexts = ownParameterTexts(*source.instance);
    for (const auto& [id, text] : testCase.expectedTexts)
        ASSERT_EQ(sourceTexts.at(id), text) << id << " was not set up on the saved instance";
    ASSERT_EQ(source.instance->getCurrentProgram(), testCase.expectedProgram);

    juce::MemoryBlock state;
    // The whole state goes into one memory block, which is handed unchanged to the second
    // instance.
    source.instance->getStateInformation(state);

    // The fresh instance is prepared exactly like the source, at 48 kHz with the same block size.
    auto restored = loadPreparedPlugin(48000.0, blockSize);
    restored.instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    // What the host shows straight after restoring...
    EXPECT_EQ(restored.instance->getCurrentProgram(), testCase.expectedProgram);
    // Program names are compared too, so a restored index that points at a differently named
    // program still fails.
    EXPECT_EQ(restored.instance->getProgramName(restored.instance->getCurrentProgram()),
              source.instance->getProgramName(testCase.expectedProgram));
    // Every own parameter must match, including those not listed in expectedTexts.
    EXPECT_EQ(ownParameterTexts(*restored.instance), sourceTexts);

    // ...and what the plug-in itself holds once it has processed audio again (a program applied
    // again while restoring would have overwritten the restored values by now).
    render::deliverPendingChanges(*restored.instance, blockSize);
    const auto sourceXml = render::pluginStateXml(*source.instance);
    const auto restoredXml = render::pluginStateXml(*restored.instance);
    // Either XML may be null, so both are asserted before they are dereferenced.
    ASSERT_NE(sourceXml, nullptr);
    ASSERT_NE(restoredXml, nullptr);
    // Passing false to isEquivalentTo means attribute order must match as well as the values.
    EXPECT_TRUE(restoredXml->isEquivalentTo(sourceXml.get(), false))
        << "saved:\n" << sourceXml->toString() << "\nrestored:\n" << restoredXml->toString();
}

// Names each instance after its case, for example Host/StateRoundTrip.ParametersOnly.
INSTANTIATE_TEST_SUITE_P(Host, StateRoundTrip, testing::ValuesIn(roundTripCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(StateFileThroughTheTool, SavedProgramAndLaterValueComeBackInAListing)
{
    test::ScopedTempFolder scratch;
    const auto stateFile = scratch / "hall.xml";
    // Saves a state file with program "Hall" chosen and reverb moved afterwards, the same setup as
    // the ProgramThenParameter case.
    const auto saved = runRenderTool({"save-state", pluginBundle().getFullPathName(), stateFile.getFullPathName(),
                                      "--program", "Hall", "--param", "reverb=0.2"});
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    ASSERT_TRUE(stateFile.existsAsFile());

    const auto listed = runRenderTool({"list", pluginBundle().getFullPathName(), "--load-state",
                                       stateFile.getFullPathName()});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    // Index 6 is the one ProgramThenParameter expects for "Hall".
    EXPECT_TRUE(listed.output.contains("current: 6 \"Hall\"")) << listed.output;

    juce::String reverbRow;
    // Strips the leading row number and keeps the row whose ID column is reverb. The trailing
    // space excludes ids that only begin with "reverb", and the last such row wins.
    for (const auto& line : juce::StringArray::fromLines(listed.output))
        if (line.trim().fromFirstOccurrenceOf(" ", false, false).trim().startsWith("reverb "))
            reverbRow = line;
    // Columns are padded with runs of spaces, which split into empty tokens; removing those leaves
    // one token per column.
    auto columns = juce::StringArray::fromTokens(reverbRow, " ", "");
    columns.removeEmptyStrings();
    // #, ID, name, lowest, "..", highest, default, current
    ASSERT_GE(columns.size(), 8) << listed.output;
    // The default column keeps the parameter's own default, 0.460, while the current column shows
    // the 0.200 set with --param.
    EXPECT_EQ(columns[6], juce::String("0.460"));
    EXPECT_EQ(columns[7], juce::String("0.200"));
}

} // namespace
} // namespace tesk::hosttest
