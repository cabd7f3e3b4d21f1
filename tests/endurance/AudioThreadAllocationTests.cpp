// The audio thread allocates nothing, whatever MIDI arrives and whether the editor is open: the
// editor's attachments and timers listen to the parameters that controllers move from the audio
// thread.
#include "core/TeskPianoProcessor.h"
#include "support/Performance.h"
#include "support/allocation/AllocationCounting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tesk
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Messages the instrument has no use for, some long enough that building a juce::MidiMessage for
// them would allocate: SysEx of every length, system common and real-time bytes, aftertouch and
// program changes.
void addUnusedMessages(juce::MidiBuffer& midi, int block)
{
    const juce::uint8 identity[] = {0x7e, 0x7f, 0x06, 0x01};
    juce::uint8 dump[200];
    for (size_t i = 0; i < sizeof(dump); ++i)
        dump[i] = juce::uint8(i & 0x7f);
    midi.addEvent(juce::MidiMessage::createSysExMessage(identity, sizeof(identity)), 0);
    midi.addEvent(juce::MidiMessage::createSysExMessage(dump, 9 + block % int(sizeof(dump) - 9)), 3);
    midi.addEvent(juce::MidiMessage::midiClock(), 5);
    midi.addEvent(juce::MidiMessage::songPositionPointer(block % 100), 6);
    midi.addEvent(juce::MidiMessage::aftertouchChange(1, 60, 30), 7);
    midi.addEvent(juce::MidiMessage::channelPressureChange(1, 40), 8);
    midi.addEvent(juce::MidiMessage::programChange(1, block % 10), 9);
}

// The controllers that move parameters, so that their write-back runs in every block.
void addParameterControllers(juce::MidiBuffer& midi, int block)
{
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, block % 128), 10);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 11, (block * 3) % 128), 11);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, block % 2 == 0 ? 127 : 0), 12);
    if (block % 50 == 0)
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 121, 0), 13);
}

struct EditorCase
{
    const char* name;
    bool editorOpen;
};

const EditorCase editorCases[]{{"EditorClosed", false}, {"EditorOpen", true}};

TEST(AudioThreadAllocation, NoneForAnyMidiWithTheEditorOpenOrClosed)
{
    for (const auto& c : editorCases)
    {
        SCOPED_TRACE(c.name);
        TeskPianoProcessor processor;
        processor.prepareToPlay(sampleRate, blockSize);
        std::unique_ptr<juce::AudioProcessorEditor> editor(c.editorOpen ? processor.createEditorIfNeeded()
                                                                        : nullptr);
        ASSERT_EQ(editor != nullptr, c.editorOpen);

        const auto performance = test::makeDensePerformance(sampleRate, 6.0, 515);
        const int blocks = performance.lengthInSamples / blockSize;
        std::vector<juce::MidiBuffer> midi(static_cast<size_t>(blocks));
        for (int block = 0; block < blocks; ++block)
        {
            auto& events = midi[static_cast<size_t>(block)];
            events = test::eventsInBlock(performance.midi, block * blockSize, blockSize);
            addUnusedMessages(events, block);
            addParameterControllers(events, block);
        }

        // The editor's side runs on this thread, the message thread, while another plays.
        std::atomic<long> allocations{0};
        std::atomic<bool> done{false};
        std::thread audio(
            [&]
            {
                juce::AudioBuffer<float> buffer(2, blockSize);
                for (auto& events : midi)
                {
                    test::ScopedAllocationWatch watch;
                    processor.processBlock(buffer, events);
                    allocations += watch.count();
                }
                done = true;
            });
        while (!done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        audio.join();

        EXPECT_EQ(allocations.load(), 0);
    }
}

} // namespace
} // namespace tesk
