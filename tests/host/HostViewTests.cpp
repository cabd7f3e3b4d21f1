// What a DAW sees when it loads the built bundle: identity, buses, parameters and programs.
#include "HostTestSupport.h"
#include "ParameterCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tesk::hosttest
{
namespace
{

using render::ParameterOrigin;

// One prepared instance is shared by every test in the suite: it is loaded before the first test
// and deleted after the last. Any test that changed its values or program would therefore change
// what the tests after it see.
class HostView : public testing::Test
{
protected:
    // The instance lives behind a static pointer because gtest's suite hooks are static and run
    // outside any fixture object.
    static void SetUpTestSuite() { plugin = new render::LoadedPlugin(loadPreparedPlugin()); }
    static void TearDownTestSuite()
    {
        delete plugin;
        plugin = nullptr;
    }

    // Dereferences the pointer without a check, so it is valid only between SetUpTestSuite and
    // TearDownTestSuite.
    static juce::AudioPluginInstance& instance() { return *plugin->instance; }
    static render::LoadedPlugin* plugin;
};

render::LoadedPlugin* HostView::plugin = nullptr;

TEST_F(HostView, IdentityIsTheInstrumentsOwn)
{
    const auto& description = plugin->description;
    EXPECT_EQ(description.name, "Tesk Piano");
    EXPECT_EQ(description.manufacturerName, "Sabrune Audio");
    EXPECT_EQ(description.version, "1.0.0");
    EXPECT_EQ(description.category, "Instrument|Synth");
    EXPECT_TRUE(description.isInstrument);
    EXPECT_EQ(description.pluginFormatName, "VST3");
    EXPECT_TRUE(instance().acceptsMidi());
    EXPECT_FALSE(instance().producesMidi());
    EXPECT_EQ(instance().getLatencySamples(), 0);
    EXPECT_DOUBLE_EQ(instance().getTailLengthSeconds(), 5.0);
}

TEST_F(HostView, OneStereoOutputAndNoInput)
{
    EXPECT_EQ(instance().getBusCount(true), 0);
    // ASSERT rather than EXPECT, because getBus(false, 0) below needs at least one output bus to
    // exist.
    ASSERT_EQ(instance().getBusCount(false), 1);
    const auto* output = instance().getBus(false, 0);
    EXPECT_EQ(output->getName(), "Output");
    EXPECT_EQ(output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(output->isEnabled());
}

// Each text is what the parameter shows for a normalised value: lowestText at 0, highestText at 1,
// defaultText at its default value, and freshText at its current value right after loading.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    const char* lowestText;
    const char* highestText;
    const char* defaultText;
    const char* freshText; // a new instance holds the "Original" program, not the layout defaults
    // Unit label shown beside the value; only the sustain pedal has one.
    const char* label;
};

// The parameter set in the host's order. Float texts show as many decimals as the step needs.
const ExpectedParameter expectedParameters[] = {
    {"sustain", "Sustain Pedal", "Off (0)", "On (127)", "Off (0)", "Off (0)", "CC64"},
    {"expression", "Expression", "0.000", "1.000", "0.920", "0.920", ""},
    {"dynamics", "Dynamics / Felt", "0.000", "1.000", "0.520", "0.540", ""},
    {"character", "Intimate Character", "0.000", "1.000", "0.560", "0.560", ""},
    {"ribbon", "Ribbon Mic", "0.000", "1.000", "0.820", "0.820", ""},
    {"ribbon_on", "Ribbon Enable", "Off", "On", "On", "On", ""},
    {"close", "Close Mic", "0.000", "1.000", "0.640", "0.640", ""},
    {"close_on", "Close Enable", "Off", "On", "On", "On", ""},
    {"ambience", "Ambience Mic", "0.000", "1.000", "0.460", "0.460", ""},
    {"ambience_on", "Ambience Enable", "Off", "On", "On", "On", ""},
    {"reverb", "Reverb", "0.000", "1.000", "0.460", "0.460", ""},
    {"tightness", "Tightness", "0.000", "1.000", "0.520", "0.520", ""},
    {"hammers", "Hammers", "0.000", "1.000", "0.380", "0.380", ""},
    {"pedal", "Pedal Resonance", "0.000", "1.000", "0.440", "0.440", ""},
    {"tune", "Tune", "-12.00", "12.00", "0.00", "0.00", ""},
    {"pan", "Pan", "-1.00", "1.00", "0.00", "0.00", ""},
    {"vol", "Master Volume", "-60.0", "6.0", "0.0", "0.0", ""},
};
// Must equal the number of rows in expectedParameters. The own parameters fill indices 0 to 16, so
// the wrapper's bypass lands at 17 and its program selector at 18.
constexpr int ownParameterCount = 17;
constexpr int midiChannels = 16;
// 16 channels × 130 gives 2080 controller parameters, so the full catalogue holds 17 + 2 + 2080 =
// 2099 entries.
constexpr int emulatedControllersPerChannel = 130; // 128 controllers, channel pressure, pitch bend

TEST_F(HostView, ParametersShowTheirIdsNamesRangesDefaultsAndTexts)
{
    const auto catalogue = render::catalogueParameters(instance());
    // Only a lower bound here, since the wrapper's parameters follow the own ones. It still
    // guarantees that catalogue[i] stays in range below.
    ASSERT_GE(catalogue.size(), std::size(expectedParameters));

    for (size_t i = 0; i < std::size(expectedParameters); ++i)
    {
        const auto& expected = expectedParameters[i];
        // Compares by position, because the catalogue's order is the host's order. A parameter
        // that moves fails even when all its texts match.
        const auto& entry = catalogue[i];
        auto& parameter = *entry.parameter;
        SCOPED_TRACE(expected.id);

        EXPECT_EQ(entry.origin, ParameterOrigin::plugin);
        EXPECT_EQ(entry.id, expected.id);
        // The ID the host sees is derived from the text ID by vst3IdForJuceParameterId. If the
        // parameter is not a HostedAudioProcessorParameter, the reference cast throws
        // std::bad_cast and gtest reports the test as failed.
        EXPECT_EQ(dynamic_cast<juce::HostedAudioProcessorParameter&>(parameter).getParameterID(),
                  juce::String(render::vst3IdForJuceParameterId(expected.id)));
        EXPECT_EQ(parameter.getName(64), expected.name);
        EXPECT_EQ(parameter.getText(0.0f, 64), expected.lowestText);
        EXPECT_EQ(parameter.getText(1.0f, 64), expected.highestText);
        EXPECT_EQ(parameter.getText(parameter.getDefaultValue(), 64), expected.defaultText);
        // Reflects the "Original" program, not the defaults: for dynamics this reads 0.540 while
        // defaultText reads 0.520.
        EXPECT_EQ(parameter.getCurrentValueAsText(), expected.freshText);
        EXPECT_EQ(parameter.getLabel(), expected.label);
        EXPECT_TRUE(parameter.isAutomatable());
    }
}

TEST_F(HostView, SwitchesHaveTwoStepsAndVolumeIsSkewed)
{
    const auto catalogue = render::catalogueParameters(instance());
    for (const auto* id : {"ribbon_on", "close_on", "ambience_on"})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(render::findParameter(catalogue, id)->getNumSteps(), 2);
    }

    // 0 dB sits at (60 / 66) squared of the travel: the louder end gets more of it.
    const auto* volume = render::findParameter(catalogue, "vol");
    ASSERT_NE(volume, nullptr);
    // With a range of -60 to 6 dB, 0 dB lies 60/66 ≈ 0.909 along the linear span. The skew squares
    // that to about 0.826.
    EXPECT_NEAR(volume->getDefaultValue(), std::pow(60.0 / 66.0, 2.0), 1.0e-4);
    // Inverting the skew, half the travel gives -60 + 66 × √0.5 ≈ -60 + 46.67 = -13.3 dB.
    EXPECT_EQ(volume->getText(0.5f, 64), "-13.3");
}

TEST_F(HostView, WrapperAddsBypassProgramAndMidiControllerParameters)
{
    const auto catalogue = render::catalogueParameters(instance());
    // Here 17 + 2 + 16 × 130 = 2099 entries.
    const auto expectedTotal = static_cast<size_t>(ownParameterCount + 2 + midiChannels * emulatedControllersPerChannel);
    ASSERT_EQ(catalogue.size(), expectedTotal);

    EXPECT_EQ(catalogue[ownParameterCount].origin, ParameterOrigin::bypass);
    // Pointer equality shows that the bypass entry is the instance's own bypass parameter.
    EXPECT_EQ(catalogue[ownParameterCount].parameter, instance().getBypassParameter());
    EXPECT_EQ(catalogue[ownParameterCount].parameter->getName(64), "Bypass");
    EXPECT_EQ(catalogue[ownParameterCount + 1].origin, ParameterOrigin::program);
    EXPECT_EQ(catalogue[ownParameterCount + 1].parameter->getName(64), "Program");

    // Counting by origin across the whole catalogue shows that no own parameter appears after
    // index 16 and that no controller entry is missing.
    int own = 0;
    int controllers = 0;
    for (const auto& entry : catalogue)
    {
        own += entry.origin == ParameterOrigin::plugin ? 1 : 0;
        controllers += entry.origin == ParameterOrigin::midiController ? 1 : 0;
    }
    EXPECT_EQ(own, ownParameterCount);
    EXPECT_EQ(controllers, midiChannels * emulatedControllersPerChannel);
}

TEST_F(HostView, TenProgramsWithOriginalCurrent)
{
    const juce::StringArray expected{"Original", "Dark", "Bright", "Upright", "Cinema",
                                     "Intimate", "Hall",  "Tape",   "Ambient", "Dry"};
    ASSERT_EQ(instance().getNumPrograms(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(instance().getProgramName(i), expected[i]) << "program " << i;
    // A fresh instance starts on program 0, which is why freshText above follows "Original".
    EXPECT_EQ(instance().getCurrentProgram(), 0);
}

} // namespace
} // namespace tesk::hosttest
