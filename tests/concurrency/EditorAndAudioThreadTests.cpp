/*
 * Plays a processor's audio callback on its own thread while the test thread makes the editor's
 * calls on the same instance, so that ThreadSanitizer can catch state the two share without
 * synchronisation. The audio thread loops a prepared performance's MIDI through processBlock in
 * 128-sample blocks and tracks the peak and whether any block was NaN. The test thread presses
 * keys, works the pedal, picks presets, saves and restores state and moves two dials. It then
 * raises a flag and joins, and the results are checked only after the join.
 */
#include "core/TeskPianoProcessor.h"
#include "support/Levels.h"
#include "support/Performance.h"

#include <gtest/gtest.h>

#include <thread>

namespace tesk
{
namespace
{

// One thread plays the editor's part (keyboard clicks, the space-bar pedal, preset picks, state
// saves and restores, dial moves) while another runs the audio callback with MIDI. Run under
// ThreadSanitizer this shows any state the two share without synchronisation.
TEST(EditorAndAudioThreads, PlayTogetherForSecondsOfAudio)
{
    TeskPianoProcessor processor;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    processor.prepareToPlay(sampleRate, blockSize);

    // The performance's MIDI is fed to the audio thread block by block, and its length sets the
    // least number of blocks the audio thread plays.
    const auto performance = test::makeDensePerformance(sampleRate, 6.0, 4242);
    std::atomic<bool> editorDone{false};
    // A plain int is enough: only the audio thread writes it, and it is read only after join,
    // which orders the two.
    int blocksPlayed = 0;
    std::atomic<bool> allFinite{true};
    std::atomic<float> peak{0.0f};

    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, blockSize);
        // At least the whole performance, and on until the editor's side has finished.
        for (long played = 0; played < performance.lengthInSamples || !editorDone; played += blockSize)
        {
            // The start wraps so the performance loops while the editor side is still busy: with a
            // played count of lengthInSamples + 128, start is 128.
            const int start = static_cast<int>(played % performance.lengthInSamples);
            ++blocksPlayed;
            auto midi = test::eventsInBlock(performance.midi, start, blockSize);
            processor.processBlock(buffer, midi);
            const float magnitude = test::peakOf(buffer, -1, 0, blockSize);
            // A NaN peak is recorded as a flag rather than fed to std::max, whose result with a
            // NaN argument depends on the argument order.
            if (std::isnan(magnitude))
                allFinite = false;
            else
                peak = std::max(peak.load(), magnitude);
            // Reading every 16th key state here as well puts the key states in both threads'
            // accesses for the sanitizer to see.
            for (int note = 0; note < 128; note += 16)
                (void) processor.engine.keyStates[static_cast<size_t>(note)].load(std::memory_order_relaxed);
        }
    });

    juce::Random random(17);
    juce::MemoryBlock saved;
    constexpr int rounds = 1500;
    for (int round = 0; round < rounds; ++round)
    {
        // nextInt(48) gives 0 to 47, so notes run from 36 to 83.
        const int note = 36 + random.nextInt(48);
        processor.pushNoteOn(note, random.nextFloat());
        processor.setSustainFromUi(random.nextBool());
        processor.pushNoteOff(note);
        if (round % 5 == 0)
            processor.applyPreset(random.nextInt(10));
        if (round % 7 == 0)
            processor.getStateInformation(saved);
        // This restores on rounds 3, 14, 25 and so on, and only once a save has filled the block;
        // the first save is at round 0.
        if (round % 11 == 3 && saved.getSize() > 0)
            processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        processor.apvts.getParameter("reverb")->setValueNotifyingHost(random.nextFloat());
        processor.apvts.getParameter("vol")->setValueNotifyingHost(random.nextFloat());
        (void) processor.getProgramName(processor.getCurrentProgram());
        for (int key = 0; key < 128; ++key)
            (void) processor.engine.keyStates[static_cast<size_t>(key)].load(std::memory_order_relaxed);
        // The pause makes the 1500 rounds take at least 0.3 s, so the editor's calls are spread
        // across many audio blocks instead of all landing at the start.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Once this is set, the audio loop ends as soon as it has also covered the whole performance.
    editorDone = true;
    audio.join();

    EXPECT_TRUE(allFinite);
    EXPECT_LE(peak.load(), 0.96f);
    // The loop condition ensures this count: the audio thread does not stop before played reaches
    // lengthInSamples.
    EXPECT_GE(blocksPlayed, performance.lengthInSamples / blockSize);
    EXPECT_GT(peak.load(), 0.0f);
}

} // namespace
} // namespace tesk
