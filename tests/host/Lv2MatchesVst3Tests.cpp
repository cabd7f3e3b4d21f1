// The LV2 bundle against the VST3 bundle: a host of either format must get the same instrument,
// the same sound from the same performance, the same parameters and programs, and the same state.
#include "HostTestSupport.h"
#include "support/Levels.h"
#include "ParameterCatalogue.h"
#include "PluginSettings.h"
#include "StateFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#ifdef TESK_TEST_LV2_BUNDLE

namespace tesk::hosttest
{
namespace
{

constexpr int blockSize = 512;

juce::File lv2Bundle()
{
    return juce::File(TESK_TEST_LV2_BUNDLE);
}

// The plug-in's own parameters by text ID (the VST3 wrapper adds a bypass, a program selector and
// controller parameters; JUCE's LV2 hosting lists the parameters sorted by URI).
std::map<juce::String, juce::AudioProcessorParameter*> ownParameters(juce::AudioPluginInstance& instance)
{
    std::map<juce::String, juce::AudioProcessorParameter*> own;
    for (const auto& entry : render::catalogueParameters(instance))
        if (entry.origin == render::ParameterOrigin::plugin)
            own[entry.id] = entry.parameter;
    return own;
}

std::map<juce::String, int> programsByName(juce::AudioPluginInstance& instance)
{
    std::map<juce::String, int> programs;
    for (int program = 0; program < instance.getNumPrograms(); ++program)
        programs[instance.getProgramName(program)] = program;
    return programs;
}

// The plug-in's own record of its values after the host's changes have reached it.
std::unique_ptr<juce::XmlElement> stateAfterChanges(juce::AudioPluginInstance& instance)
{
    render::deliverPendingChanges(instance, blockSize);
    return render::pluginStateXml(instance);
}

// Two seconds of playing that reaches every MIDI path: notes, the three pedals, the mod wheel and
// expression controllers (which move parameters), a pitch bend and an all-notes-off.
std::vector<TimedEvent> performance()
{
    using M = juce::MidiMessage;
    return {
        {0.10, M::controllerEvent(1, 64, 127)},
        {0.10, M::noteOn(1, 48, 0.7f)},
        {0.10, M::noteOn(1, 64, 0.6f)},
        {0.30, M::controllerEvent(1, 1, 90)},
        {0.40, M::noteOn(1, 67, 0.9f)},
        {0.55, M::controllerEvent(1, 66, 127)},
        {0.60, M::noteOn(1, 67, 0.5f)},
        {0.70, M::controllerEvent(1, 11, 70)},
        {0.80, M::controllerEvent(1, 64, 0)},
        {0.80, M::noteOff(1, 48)},
        {0.80, M::noteOff(1, 64)},
        {0.90, M::controllerEvent(1, 67, 127)},
        {1.00, M::pitchWheel(1, 11000)},
        {1.10, M::noteOn(1, 72, 1.0f)},
        {1.10, M::noteOn(1, 36, 0.3f)},
        {1.50, M::noteOff(1, 67)},
        {1.70, M::controllerEvent(1, 123, 0)},
        {2.00, M::noteOn(1, 60, 0.8f)},
    };
}

TEST(Lv2AgainstVst3, TheSamePerformanceRendersTheSameSound)
{
    constexpr float tolerance = 1.0e-6f;
    test::ScopedTempFolder scratch;
    const auto midi = scratch / "in.mid";
    writeMidiFile(midi, performance());

    const auto render = [&](const juce::File& bundle, const juce::String& output)
    {
        const auto result = runRenderTool({"render", bundle.getFullPathName(), midi.getFullPathName(),
                                           (scratch / output).getFullPathName(), "--float", "--tail", "1",
                                           "--program", "Hall", "--param", "reverb=0.3", "--param", "tune=0.5",
                                           "--quiet"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return readWavFile(scratch / output);
    };
    const auto vst3 = render(pluginBundle(), "vst3.wav");
    const auto lv2 = render(lv2Bundle(), "lv2.wav");

    ASSERT_EQ(lv2.audio.getNumChannels(), vst3.audio.getNumChannels());
    ASSERT_EQ(lv2.audio.getNumSamples(), vst3.audio.getNumSamples());
    ASSERT_GT(test::peakOf(vst3.audio), 0.01f) << "the performance is silent (or not finite)";
    for (int channel = 0; channel < vst3.audio.getNumChannels(); ++channel)
        EXPECT_LE(test::largestDifference(vst3.audio.getReadPointer(channel), lv2.audio.getReadPointer(channel),
                                          size_t(vst3.audio.getNumSamples())),
                  tolerance)
            << "channel " << channel << " (NaN: a sample that is not finite)";
}

class Lv2AndVst3Instances : public testing::Test
{
protected:
    render::LoadedPlugin vst3 = loadPreparedPlugin(48000.0, blockSize);
    render::LoadedPlugin lv2 = render::loadPreparedPlugin(lv2Bundle(), 48000.0, blockSize);
};

TEST_F(Lv2AndVst3Instances, IdentityAndBusesMatch)
{
    EXPECT_EQ(lv2.description.pluginFormatName, "LV2");
    EXPECT_EQ(lv2.description.name, vst3.description.name);
    EXPECT_EQ(lv2.description.manufacturerName, vst3.description.manufacturerName);
    EXPECT_TRUE(lv2.description.isInstrument);
    EXPECT_TRUE(lv2.instance->acceptsMidi());
    EXPECT_EQ(lv2.instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ(lv2.instance->getTotalNumOutputChannels(), 2);
}

// LV2 hosts show their own texts for values (LV2 has no text callback), so a parameter's range is
// compared by what its ends do to the plug-in: each end set through either host must leave the
// plug-in with the same values.
TEST_F(Lv2AndVst3Instances, ParametersMatchByIdNameAndRange)
{
    const auto vst3Parameters = ownParameters(*vst3.instance);
    const auto lv2Parameters = ownParameters(*lv2.instance);
    ASSERT_EQ(lv2Parameters.size(), vst3Parameters.size());
    for (const auto& [id, vst3Parameter] : vst3Parameters)
    {
        SCOPED_TRACE(id.toStdString());
        const auto found = lv2Parameters.find(id);
        ASSERT_NE(found, lv2Parameters.end());
        auto* lv2Parameter = found->second;
        EXPECT_EQ(lv2Parameter->getName(64), vst3Parameter->getName(64));
        EXPECT_EQ(lv2Parameter->isBoolean(), id.endsWith("_on"));

        for (const auto end : {0.0f, 1.0f})
        {
            vst3Parameter->setValueNotifyingHost(end);
            lv2Parameter->setValueNotifyingHost(end);
            const auto vst3State = stateAfterChanges(*vst3.instance);
            const auto lv2State = stateAfterChanges(*lv2.instance);
            ASSERT_NE(vst3State, nullptr);
            ASSERT_NE(lv2State, nullptr);
            EXPECT_TRUE(lv2State->isEquivalentTo(vst3State.get(), false))
                << "at " << end << "\nVST3:\n" << vst3State->toString() << "\nLV2:\n" << lv2State->toString();
        }
    }
}

// LV2 hosts offer the programs as presets, in an order of their own: they are matched by name.
TEST_F(Lv2AndVst3Instances, ProgramsMatchByNameAndApplyTheSameValues)
{
    const auto vst3Programs = programsByName(*vst3.instance);
    const auto lv2Programs = programsByName(*lv2.instance);
    ASSERT_EQ(vst3Programs.size(), static_cast<size_t>(vst3.instance->getNumPrograms()));
    ASSERT_EQ(lv2Programs.size(), vst3Programs.size());
    for (const auto& [name, vst3Program] : vst3Programs)
    {
        SCOPED_TRACE(name.toStdString());
        const auto found = lv2Programs.find(name);
        ASSERT_NE(found, lv2Programs.end());
        vst3.instance->setCurrentProgram(vst3Program);
        lv2.instance->setCurrentProgram(found->second);
        const auto vst3State = stateAfterChanges(*vst3.instance);
        const auto lv2State = stateAfterChanges(*lv2.instance);
        ASSERT_NE(vst3State, nullptr);
        ASSERT_NE(lv2State, nullptr);
        EXPECT_TRUE(lv2State->isEquivalentTo(vst3State.get(), false))
            << "VST3:\n" << vst3State->toString() << "\nLV2:\n" << lv2State->toString();
    }
}

TEST_F(Lv2AndVst3Instances, StateSavedThroughLv2ComesBackAndEqualsTheVst3s)
{
    const render::PluginSettings settings{{}, "Hall", {{"reverb", "0.25"}, {"vol", "-6"}, {"close_on", "0"}}};
    for (auto* plugin : {&vst3, &lv2})
    {
        render::applySettings(*plugin->instance, settings, blockSize);
        render::deliverPendingChanges(*plugin->instance, blockSize);
    }

    juce::MemoryBlock saved;
    lv2.instance->getStateInformation(saved);
    auto restored = render::loadPreparedPlugin(lv2Bundle(), 48000.0, blockSize);
    restored.instance->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));

    const auto vst3State = render::pluginStateXml(*vst3.instance);
    const auto lv2State = render::pluginStateXml(*lv2.instance);
    const auto restoredState = stateAfterChanges(*restored.instance);
    ASSERT_NE(vst3State, nullptr);
    ASSERT_NE(lv2State, nullptr);
    ASSERT_NE(restoredState, nullptr);
    EXPECT_TRUE(restoredState->isEquivalentTo(lv2State.get(), false))
        << "saved:\n" << lv2State->toString() << "\nrestored:\n" << restoredState->toString();
    EXPECT_TRUE(lv2State->isEquivalentTo(vst3State.get(), false))
        << "VST3:\n" << vst3State->toString() << "\nLV2:\n" << lv2State->toString();
}

} // namespace
} // namespace tesk::hosttest

#endif
