/*
 * Checks how processBlockWith turns a block's MIDI into calls on a recording engine, and how those
 * calls line up with the block. Each event splits the block: the engine renders up to the event's
 * sample position, receives the event, then renders on from there. The engine's trace and per-call
 * records show the order and values. Controllers are also followed into the processor's
 * parameters. With no editor open they are written straight away; with one open they reach the
 * parameters only on later message-thread timer ticks. The last tests check the parameter
 * snapshot, the preset voicing passed before any event, and sound on a mono bus.
 */
#include "core/ProcessBlock.h"
#include "support/Levels.h"
#include "support/ParameterChangeCounter.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

#include <thread>

namespace tesk
{
namespace
{

using test::RecordingEngine;

// A MIDI message paired with the sample position in the block where it is added.
struct TimedMessage
{
    juce::MidiMessage message;
    int position;
};

// Each call builds a fresh recording engine, so the calls it returns belong to this one block. The
// processor's own state carries over between calls.
RecordingEngine runBlock(TeskPianoProcessor& processor, std::initializer_list<TimedMessage> events,
                         int numSamples = 512)
{
    juce::MidiBuffer midi;
    for (const auto& event : events)
        midi.addEvent(event.message, event.position);

    RecordingEngine engine;
    juce::AudioBuffer<float> buffer(2, numSamples);
    processor.processBlockWith(engine, buffer, midi);
    return engine;
}

juce::MidiMessage controller(int number, int value)
{
    return juce::MidiMessage::controllerEvent(1, number, value);
}

// Reads the plain value behind the parameter, e.g. 1.0 for a fully raised sustain, not its
// normalised form.
float parameterValue(TeskPianoProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue(id)->load();
}

TEST(MidiCallback, RendersOnlyBetweenEventsAtTheirSamplePositions)
{
    TeskPianoProcessor processor;
    const auto noteOn = [](int note) { return juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)); };

    // The trace lists calls in order, and "render a+n" means n samples from position a. An event
    // at 0 is sent before any render, so no zero-length render appears. Events at the same
    // position follow each other with no render between them. Events at 512 or later, even at
    // 9000, come after the whole block has rendered.
    const std::pair<std::vector<TimedMessage>, std::string> cases[]{
        {{}, "render 0+512"},
        {{{noteOn(60), 100}}, "render 0+100, noteOn 60, render 100+412"},
        {{{noteOn(60), 0}, {noteOn(64), 100}}, "noteOn 60, render 0+100, noteOn 64, render 100+412"},
        {{{noteOn(60), 200}, {noteOn(64), 200}}, "render 0+200, noteOn 60, noteOn 64, render 200+312"},
        {{{noteOn(60), 512}}, "render 0+512, noteOn 60"},
        {{{noteOn(60), 9000}}, "render 0+512, noteOn 60"},
        {{{noteOn(60), 511}}, "render 0+511, noteOn 60, render 511+1"},
    };

    for (const auto& [events, expected] : cases)
    {
        juce::MidiBuffer midi;
        for (const auto& event : events)
            midi.addEvent(event.message, event.position);
        RecordingEngine engine;
        juce::AudioBuffer<float> buffer(2, 512);
        processor.processBlockWith(engine, buffer, midi);
        EXPECT_EQ(engine.trace(), expected);
    }
}

TEST(MidiCallback, ClearsTheBufferBeforeRendering)
{
    TeskPianoProcessor processor;
    juce::AudioBuffer<float> buffer(2, 64);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(channel), 0.5f, 64);

    RecordingEngine engine;
    processor.processBlockWith(engine, buffer, {});
    EXPECT_EQ(test::peakOf(buffer), 0.0f);
}

TEST(MidiCallback, NotesAndVelocities)
{
    TeskPianoProcessor processor;
    const auto engine = runBlock(processor, {{juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(127)), 0},
                                             {juce::MidiMessage::noteOn(1, 62, static_cast<juce::uint8>(1)), 1},
                                             {juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(0)), 2},
                                             {juce::MidiMessage::noteOff(1, 62), 3}});
    const auto ons = engine.callsNamed("noteOn");
    ASSERT_EQ(ons.size(), 2u);
    // Velocity is scaled by 127: 127 gives 1.0 and 1 gives 1/127. The third message has velocity 0
    // and is expected as a noteOff for 60.
    EXPECT_FLOAT_EQ(ons[0].value, 1.0f);
    EXPECT_FLOAT_EQ(ons[1].value, 1.0f / 127.0f);
    const auto offs = engine.callsNamed("noteOff");
    ASSERT_EQ(offs.size(), 2u) << "velocity 0 is a release";
    EXPECT_EQ(offs[0].note, 60);
    EXPECT_EQ(offs[1].note, 62);
}

TEST(MidiCallback, SustainControllerThresholdAndParameter)
{
    // Each case is controller value, pedal down, and amount. The amount is value/127, and the
    // pedal counts as down from 10 upward: 9 is up at 0.0709, while 10 is down at 0.0787.
    const std::tuple<int, bool, float> cases[]{{9, false, 9.0f / 127.0f}, {10, true, 10.0f / 127.0f}, {127, true, 1.0f},
                                               {0, false, 0.0f}};
    for (const auto& [value, down, amount] : cases)
    {
        TeskPianoProcessor processor;
        const auto engine = runBlock(processor, {{controller(64, value), 5}});
        const auto pedals = engine.callsNamed("sustain");
        ASSERT_EQ(pedals.size(), 1u) << value;
        EXPECT_EQ(pedals[0].down, down) << value;
        EXPECT_NEAR(pedals[0].value, amount, 1.0e-6f);
        EXPECT_NEAR(parameterValue(processor, "sustain"), amount, 0.0005f) << "parameter follows the pedal";

        // The next block's poll reads the same amount back and sends nothing.
        EXPECT_TRUE(runBlock(processor, {}).callsNamed("sustain").empty()) << value;
    }
}

TEST(MidiCallback, SustainParameterPollHasADeadBand)
{
    TeskPianoProcessor processor;
    auto* sustain = processor.apvts.getParameter("sustain");

    // Measured from the last value sent, not the last value set. After 0.300 is sent, 0.303 (0.003
    // away) sends nothing, but 0.305 (0.005 away) does. Repeating 0.05 sends nothing. At 0.05 the
    // pedal is up, below the 10/127 threshold above.
    const std::tuple<float, int, bool> steps[]{
        // value set, pedal calls in the next block, down
        {0.300f, 1, true}, {0.303f, 0, false}, {0.305f, 1, true}, {0.05f, 1, false}, {0.05f, 0, false},
    };
    for (const auto& [value, calls, down] : steps)
    {
        sustain->setValueNotifyingHost(value);
        const auto pedals = runBlock(processor, {}).callsNamed("sustain");
        ASSERT_EQ(static_cast<int>(pedals.size()), calls) << value;
        if (calls == 1)
        {
            EXPECT_EQ(pedals[0].down, down) << value;
            EXPECT_NEAR(pedals[0].value, value, 1.0e-6f);
        }
    }
}

TEST(MidiCallback, SostenutoAndSoftPedalSwitchAbove63)
{
    TeskPianoProcessor processor;
    // For both controllers 64 means down and 63 means up. Each message gives a call even when the
    // state does not change, as the first, up, sostenuto call shows.
    const auto engine = runBlock(processor, {{controller(66, 63), 0},
                                             {controller(66, 64), 0},
                                             {controller(67, 64), 0},
                                             {controller(67, 63), 0}});
    const auto sostenuto = engine.callsNamed("sostenuto");
    const auto soft = engine.callsNamed("softPedal");
    ASSERT_EQ(sostenuto.size(), 2u);
    ASSERT_EQ(soft.size(), 2u);
    EXPECT_FALSE(sostenuto[0].down);
    EXPECT_TRUE(sostenuto[1].down);
    EXPECT_TRUE(soft[0].down);
    EXPECT_FALSE(soft[1].down);
}

TEST(MidiCallback, ModulationAndExpressionChangeOnlyTheRestOfTheBlock)
{
    TeskPianoProcessor processor;
    const float snapshotDynamics = parameterValue(processor, "dynamics");
    const float snapshotExpression = parameterValue(processor, "expression");

    // Controller 1 at 127 and controller 11 at 0, at positions 200 and 300, split the block into
    // three renders. Each render's snapshot carries only the moves made before it.
    const auto engine = runBlock(processor, {{controller(1, 127), 200}, {controller(11, 0), 300}});
    const auto renders = engine.callsNamed("render");
    ASSERT_EQ(renders.size(), 3u);
    EXPECT_FLOAT_EQ(renders[0].params.dynamics, snapshotDynamics);
    EXPECT_FLOAT_EQ(renders[0].params.expression, snapshotExpression);
    EXPECT_FLOAT_EQ(renders[1].params.dynamics, 1.0f);
    EXPECT_FLOAT_EQ(renders[1].params.expression, snapshotExpression);
    EXPECT_FLOAT_EQ(renders[2].params.dynamics, 1.0f);
    EXPECT_FLOAT_EQ(renders[2].params.expression, 0.0f);

    // With no editor open, the processor's parameters follow the controllers once the block is
    // done.
    EXPECT_FLOAT_EQ(parameterValue(processor, "dynamics"), 1.0f);
    EXPECT_FLOAT_EQ(parameterValue(processor, "expression"), 0.0f);
}

// With an editor open, the controllers' parameter writes on a real audio thread wait for the
// message thread, where the editor's attachments can be told without harm; meanwhile the audio
// thread plays with them.
TEST(MidiCallback, WithTheEditorOpenControllersReachTheParametersThroughTheMessageThread)
{
    TeskPianoProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    test::ParameterChangeCounter counter(processor);
    const float dynamicsBefore = parameterValue(processor, "dynamics");
    // The preset default must differ from 1.0, or the checks below could not tell whether the move
    // had arrived.
    ASSERT_NE(dynamicsBefore, 1.0f);

    RecordingEngine later;
    std::thread audio(
        [&]
        {
            // The first block carries the controller moves. It runs on a plain thread, not the
            // message thread, with the editor open.
            runBlock(processor, {{controller(1, 127), 0}, {controller(64, 127), 0}, {controller(11, 0), 0}});
            later = runBlock(processor, {});
        });
    audio.join();

    // Nothing reached the parameters or the host from the audio thread...
    EXPECT_EQ(parameterValue(processor, "dynamics"), dynamicsBefore);
    // The host has been told nothing yet either.
    EXPECT_EQ(counter.changes, 0);
    // ...yet the next block played with the moved values, and the pedal was not sent again.
    const auto renders = later.callsNamed("render");
    ASSERT_EQ(renders.size(), 1u);
    // The second block's snapshot already has the moved values, although the parameters still show
    // the old ones.
    EXPECT_EQ(renders[0].params.dynamics, 1.0f);
    EXPECT_EQ(renders[0].params.expression, 0.0f);
    EXPECT_TRUE(later.callsNamed("sustain").empty());

    // The message thread's next timer tick hands them over and tells the host.
    for (int tick = 0; tick < 200 && parameterValue(processor, "expression") != 0.0f; ++tick)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    EXPECT_EQ(parameterValue(processor, "dynamics"), 1.0f);
    EXPECT_EQ(parameterValue(processor, "sustain"), 1.0f);
    EXPECT_EQ(parameterValue(processor, "expression"), 0.0f);
    // One host notification for each of the three controllers moved.
    EXPECT_EQ(counter.changes, 3);
}

TEST(MidiCallback, APresetAppliedAfterAControllerMoveKeepsItsValues)
{
    TeskPianoProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    // The controller move is left waiting for the message thread when the preset is applied.
    std::thread([&] { runBlock(processor, {{controller(1, 127), 0}}); }).join();
    processor.applyPreset(1);
    const float presetDynamics = parameterValue(processor, "dynamics");
    ASSERT_NE(presetDynamics, 1.0f);

    for (int tick = 0; tick < 20; ++tick)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    // The waiting move is older than the preset, so the timer ticks must not write it over the
    // preset's value.
    EXPECT_EQ(parameterValue(processor, "dynamics"), presetDynamics) << "the older controller move must not win";
}

TEST(MidiCallback, WithNoEditorControllersOnTheAudioThreadMoveTheParametersAtOnce)
{
    TeskPianoProcessor processor;
    std::thread([&] { runBlock(processor, {{controller(1, 127), 0}, {controller(64, 127), 0}}); }).join();
    EXPECT_EQ(parameterValue(processor, "dynamics"), 1.0f);
    EXPECT_EQ(parameterValue(processor, "sustain"), 1.0f);

    // Once the editor is gone, the same holds again.
    processor.createEditorIfNeeded();
    // Deleting the editor the processor holds closes it again, so later controller moves are once
    // more written straight away.
    delete processor.getActiveEditor();
    std::thread([&] { runBlock(processor, {{controller(1, 0), 0}}); }).join();
    EXPECT_EQ(parameterValue(processor, "dynamics"), 0.0f);
}

TEST(MidiCallback, PitchWheelCoversTwoSemitones)
{
    TeskPianoProcessor processor;
    // The wheel's offset from the 8192 centre is scaled so that 8192 steps make two semitones. 0
    // gives -2 and 12288 gives +1. The top, 16383, falls one step short of +2, at 2·8191/8192.
    const std::pair<int, float> cases[]{{8192, 0.0f}, {0, -2.0f}, {16383, 2.0f * 8191.0f / 8192.0f}, {12288, 1.0f}};
    for (const auto& [wheel, semitones] : cases)
    {
        const auto bends = runBlock(processor, {{juce::MidiMessage::pitchWheel(1, wheel), 0}}).callsNamed("pitchBend");
        ASSERT_EQ(bends.size(), 1u);
        EXPECT_FLOAT_EQ(bends[0].value, semitones) << wheel;
    }
}

TEST(MidiCallback, ResetControllersReleasesThePedalParameter)
{
    TeskPianoProcessor processor;
    runBlock(processor, {{controller(64, 127), 0}});
    ASSERT_FLOAT_EQ(parameterValue(processor, "sustain"), 1.0f);

    // Controller 121 at position 10 splits the block and resets the engine's controllers. It also
    // brings the sustain parameter back to 0, so the next block's poll finds nothing to send.
    const auto engine = runBlock(processor, {{controller(121, 0), 10}});
    EXPECT_EQ(engine.trace(), "render 0+10, resetControllers, render 10+502");
    EXPECT_FLOAT_EQ(parameterValue(processor, "sustain"), 0.0f);
    EXPECT_TRUE(runBlock(processor, {}).callsNamed("sustain").empty());
}

TEST(MidiCallback, AllNotesOffAndAllSoundOff)
{
    TeskPianoProcessor processor;
    const auto engine = runBlock(processor, {{controller(123, 0), 0}, {controller(120, 0), 0}});
    // Controllers 123 and 120 both reach the engine as allNotesOff.
    EXPECT_EQ(engine.callsNamed("allNotesOff").size(), 2u);
}

TEST(MidiCallback, UnusedMessagesAreIgnored)
{
    TeskPianoProcessor processor;
    const auto engine = runBlock(processor, {{juce::MidiMessage::aftertouchChange(1, 60, 100), 10},
                                             {juce::MidiMessage::channelPressureChange(1, 100), 20},
                                             {juce::MidiMessage::programChange(1, 5), 30},
                                             {controller(7, 100), 40},
                                             {juce::MidiMessage::midiClock(), 50}});
    // Ignored messages still split the render at their positions; controller 7 and clock produce
    // no call of their own.
    EXPECT_EQ(engine.trace(), "render 0+10, render 10+10, render 20+10, render 30+10, render 40+10, render 50+462");
    EXPECT_EQ(processor.getCurrentProgram(), 0) << "program changes come only from the host";
}

TEST(MidiCallback, SnapshotCarriesEveryParameterAndThePresetVoicing)
{
    TeskPianoProcessor processor;
    // The order must match the seen array below, which gives the same parameters in the same
    // sequence.
    const std::pair<const char*, float> values[]{
        {"expression", 0.11f}, {"dynamics", 0.22f}, {"character", 0.33f}, {"ribbon", 0.44f}, {"ribbon_on", 0.0f},
        {"close", 0.55f},      {"close_on", 1.0f},  {"ambience", 0.66f},   {"ambience_on", 0.0f},
        {"reverb", 0.77f},     {"tightness", 0.88f}, {"hammers", 0.99f},   {"pedal", 0.123f},
        {"tune", -3.5f},       {"pan", 0.25f},      {"vol", -20.0f},
    };
    // The preset is applied before the parameters are set, so the snapshot takes the parameter
    // values set here while the voicing still comes from preset 3.
    processor.applyPreset(3);
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.apvts.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    const auto renders = runBlock(processor, {}).callsNamed("render");
    ASSERT_EQ(renders.size(), 1u);
    const auto& p = renders[0].params;
    const float seen[]{p.expression, p.dynamics, p.character, p.ribbon, p.ribbonOn ? 1.0f : 0.0f, p.close,
                       p.closeOn ? 1.0f : 0.0f, p.ambience, p.ambienceOn ? 1.0f : 0.0f, p.reverb, p.tightness,
                       p.hammers, p.pedal, p.tune, p.pan, p.volumeDb};
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_NEAR(seen[i], values[i].second, 1.0e-5f) << values[i].first;

    EXPECT_FLOAT_EQ(p.voicing.driftCents, 5.8f);
    EXPECT_FLOAT_EQ(p.voicing.attackTime, 0.002f);
}

TEST(MidiCallback, VoicingReachesTheEngineBeforeTheFirstEventOfTheBlock)
{
    TeskPianoProcessor processor;
    // Preset 8's voicing has an attack of 0.075 and a width of 1.75. With the note at position 0
    // no render comes first, so the voicing must be handed over before any event is sent.
    processor.applyPreset(8);

    RecordingEngine engine;
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    processor.processBlockWith(engine, buffer, midi);
    EXPECT_FLOAT_EQ(engine.voicing.attackTime, 0.075f);
    EXPECT_FLOAT_EQ(engine.voicing.width, 1.75f);
}

TEST(MidiCallback, MonoOutputCarriesSoundOnItsOnlyChannel)
{
    TeskPianoProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    // A single-channel buffer, as a mono output bus would give.
    juce::AudioBuffer<float> buffer(1, 512);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    float loudest = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        processor.processBlock(buffer, midi);
        // Clearing the MIDI after the first block means the note starts only once, and later
        // blocks carry its sound on.
        midi.clear();
        const float peak = test::peakOf(buffer, 0, 0, 512);
        ASSERT_FALSE(std::isnan(peak));
        loudest = std::max(loudest, peak);
    }
    EXPECT_GT(loudest, 1.0e-3f);
}

} // namespace
} // namespace tesk
