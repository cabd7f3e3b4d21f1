#include "core/TeskPianoProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>

namespace tesk
{
namespace
{

// Two host threads create and prepare an instance each at the same moment, as hosts do while
// opening a project. Both must end up with the one library, loaded once and complete; run under
// ThreadSanitizer this also shows any unsynchronised access inside the shared cache.
TEST(SharedSampleLibrary, TwoThreadsConstructingAndPreparingAtOnceLoadItOnce)
{
    for (int round = 0; round < 3; ++round)
    {
        std::array<std::unique_ptr<TeskPianoProcessor>, 2> instances;
        std::atomic<int> ready{ 0 };
        const auto host = [&](size_t which) {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            instances[which] = std::make_unique<TeskPianoProcessor>();
            instances[which]->prepareToPlay(48000.0, 256);
        };
        std::thread first(host, size_t(0)), second(host, size_t(1));
        first.join();
        second.join();

        const auto& a = instances[0]->engine;
        const auto& b = instances[1]->engine;
        for (size_t key = 0; key < 128; ++key)
        {
            ASSERT_NE(a.keySlots[key].softLayer, nullptr);
            ASSERT_NE(a.keySlots[key].hardLayer, nullptr);
            EXPECT_EQ(a.keySlots[key].softLayer, b.keySlots[key].softLayer);
            EXPECT_EQ(a.keySlots[key].hardLayer, b.keySlots[key].hardLayer);
        }
        EXPECT_EQ(a.hammerSamples, b.hammerSamples);
        EXPECT_EQ(a.pedalUpSample, b.pedalUpSample);

        // Both play at once from the shared buffers.
        std::array<float, 2> peaks{};
        const auto play = [&](size_t which) {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
            for (int block = 0; block < 20; ++block)
            {
                instances[which]->processBlock(buffer, midi);
                midi.clear();
                peaks[which] = std::max(peaks[which], buffer.getMagnitude(0, 256));
            }
        };
        std::thread playFirst(play, size_t(0)), playSecond(play, size_t(1));
        playFirst.join();
        playSecond.join();
        EXPECT_GT(peaks[0], 0.0f);
        EXPECT_GT(peaks[1], 0.0f);
    }
}

} // namespace
} // namespace tesk
