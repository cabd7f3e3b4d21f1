/*
 * These tests check the processor's fixed host-facing properties and which bus layouts it accepts.
 * They also check how events from the window reach the engine: queued notes and the sustain
 * button. Finally they check what prepareToPlay sends. Each test reads the order of engine calls
 * from a RecordingEngine's trace; runBlock wraps processBlockWith with a stereo buffer.
 */
#include "core/ProcessBlock.h"
#include "support/ParameterChangeCounter.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{

using test::RecordingEngine;

// Defaults to a 512-sample block with no MIDI.
void runBlock(TeskPianoProcessor& processor, RecordingEngine& engine, int numSamples = 512,
              const juce::MidiBuffer& midi = {})
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    processor.processBlockWith(engine, buffer, midi);
}

TEST(ProcessorShell, Identity)
{
    TeskPianoProcessor processor;
    EXPECT_EQ(processor.getName(), "Tesk Piano");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_DOUBLE_EQ(processor.getTailLengthSeconds(), 5.0);
    EXPECT_EQ(processor.getLatencySamples(), 0);
    EXPECT_TRUE(processor.hasEditor());

    // The processor has no input bus and exactly one output bus, so the index 0 below is valid.
    EXPECT_EQ(processor.getBusCount(true), 0);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(processor.getBus(false, 0)->isEnabledByDefault());
}

TEST(ProcessorShell, AcceptsStereoAndMonoOutputsOnly)
{
    TeskPianoProcessor processor;
    // Builds a layout with one output bus, or none when given nullopt; the no-output layout must
    // be rejected.
    const auto layoutWith = [](std::optional<juce::AudioChannelSet> output) {
        juce::AudioProcessor::BusesLayout layout;
        if (output)
            layout.outputBuses.add(*output);
        return layout;
    };

    EXPECT_TRUE(processor.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::stereo())));
    EXPECT_TRUE(processor.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::mono())));
    EXPECT_FALSE(processor.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE(processor.checkBusesLayoutSupported(layoutWith(std::nullopt)));

    auto withInput = layoutWith(juce::AudioChannelSet::stereo());
    withInput.inputBuses.add(juce::AudioChannelSet::create7point1());
    // JUCE's checkBusesLayoutSupported also requires the bus counts to match, so a layout with an
    // extra input bus is passed straight to isBusesLayoutSupported.
    EXPECT_TRUE(processor.isBusesLayoutSupported(withInput)) << "input buses are not looked at";
}

TEST(ProcessorShell, FullUiQueueKeepsTheFirst255EventsInOrder)
{
    TeskPianoProcessor processor;
    for (int i = 0; i < 300; ++i)
        processor.pushNoteOn(i % 128, static_cast<float>(i) / 300.0f);

    RecordingEngine engine;
    runBlock(processor, engine);
    const auto notes = engine.callsNamed("noteOn");
    ASSERT_EQ(notes.size(), 255u);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        // Note i is i % 128, so the notes wrap after 127; each note's value i / 300 identifies its
        // position in the queue.
        EXPECT_EQ(notes[i].note, static_cast<int>(i % 128));
        EXPECT_FLOAT_EQ(notes[i].value, static_cast<float>(i) / 300.0f);
    }

    // Drained: the next block plays nothing, and the queue takes events again.
    RecordingEngine next;
    processor.pushNoteOff(64);
    runBlock(processor, next);
    // With no MIDI in the block, the queued note-off comes first and one render covers all 512
    // samples.
    EXPECT_EQ(next.trace(), "noteOff 64, render 0+512");
}

TEST(ProcessorShell, UiEventsArePlayedAtTheStartOfTheBlockInOrder)
{
    TeskPianoProcessor processor;
    processor.pushNoteOn(60, 0.8f);
    processor.pushNoteOff(60);
    processor.pushNoteOn(64, 0.5f);

    RecordingEngine engine;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 67, 0.5f), 10);
    runBlock(processor, engine, 64, midi);
    // Queued window events all go before the block's first sample. The MIDI note at sample 10
    // splits rendering into 0..10 and the remaining 64 - 10 = 54 samples.
    EXPECT_EQ(engine.trace(), "noteOn 60, noteOff 60, noteOn 64, render 0+10, noteOn 67, render 10+54");
}

TEST(ProcessorShell, UiSustainPressReachesTheEngineOnce)
{
    TeskPianoProcessor processor;
    processor.setSustainFromUi(true);
    // The button moves the host parameter itself, fully to 1.0, which reads as On (127).
    EXPECT_FLOAT_EQ(processor.apvts.getRawParameterValue("sustain")->load(), 1.0f);
    EXPECT_EQ(processor.apvts.getParameter("sustain")->getCurrentValueAsText(), "On (127)");

    RecordingEngine engine;
    runBlock(processor, engine);
    runBlock(processor, engine);
    const auto pedals = engine.callsNamed("sustain");
    // Two blocks produce one pedal call: the engine is told only when the pedal state changes.
    ASSERT_EQ(pedals.size(), 1u);
    EXPECT_TRUE(pedals[0].down);
    EXPECT_FLOAT_EQ(pedals[0].value, 1.0f);

    processor.setSustainFromUi(false);
    RecordingEngine released;
    runBlock(processor, released);
    ASSERT_EQ(released.callsNamed("sustain").size(), 1u);
    EXPECT_FALSE(released.callsNamed("sustain")[0].down);
    EXPECT_EQ(processor.apvts.getParameter("sustain")->getCurrentValueAsText(), "Off (0)");
}

TEST(ProcessorShell, UiSustainMovesTheParameterInsideAGesture)
{
    TeskPianoProcessor processor;
    test::ParameterChangeCounter counter(processor);
    processor.setSustainFromUi(true);
    // One value change wrapped in exactly one begin/end gesture, as a host expects from a user
    // action.
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(counter.gestures, 1);
}

TEST(ProcessorShell, PrepareToPlayResendsTheHeldPedal)
{
    // 0.05 is below the 0.08 half-pedal point and counts as up; 0.08 and 0.5 count as down. The
    // engine still receives the exact amount.
    const std::tuple<float, bool> cases[]{{0.5f, true}, {0.05f, false}, {0.08f, true}};
    for (const auto& [amount, down] : cases)
    {
        TeskPianoProcessor processor;
        processor.apvts.getParameter("sustain")->setValueNotifyingHost(amount);

        RecordingEngine engine;
        processor.prepareToPlayWith(engine, 44100.0, 256);
        ASSERT_EQ(engine.calls.size(), 2u);
        EXPECT_EQ(engine.calls[0].what, "prepare");
        EXPECT_FLOAT_EQ(engine.calls[0].value, 44100.0f);
        // The recording engine stores the maximum block size in its note field.
        EXPECT_EQ(engine.calls[0].note, 256) << "the host's largest block";
        EXPECT_EQ(engine.calls[1].what, "sustain");
        EXPECT_EQ(engine.calls[1].down, down) << amount;
        EXPECT_FLOAT_EQ(engine.calls[1].value, amount);

        // The pedal state now matches the parameter, so the next block's poll sends nothing more.
        RecordingEngine next;
        runBlock(processor, next);
        EXPECT_TRUE(next.callsNamed("sustain").empty()) << amount;
    }
}

TEST(ProcessorShell, NewInstanceStartsOnTheOriginalPreset)
{
    TeskPianoProcessor processor;
    EXPECT_EQ(processor.presetIndex.load(), 0);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "Original");
    // The layout default for dynamics is 0.52, so reading 0.54 shows the Original preset was
    // applied during construction.
    EXPECT_NEAR(processor.apvts.getRawParameterValue("dynamics")->load(), 0.54f, 1.0e-6f);
}

} // namespace
} // namespace tesk
