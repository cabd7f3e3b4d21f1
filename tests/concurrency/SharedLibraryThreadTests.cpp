#include "core/TeskPianoProcessor.h"
#include "support/Levels.h"
#include "support/WavFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <thread>

namespace tesk
{
namespace
{

// The installed sample folder the processors of this program find (the test program points the
// data folders at a scratch folder).
juce::File installedSamples()
{
    return juce::File(juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {}))
        .getChildFile("Sabrune Audio/Tesk Piano/Samples");
}

void writeTone(const juce::File& file, int frames)
{
    juce::AudioBuffer<float> audio(2, frames);
    for (int i = 0; i < frames; ++i)
        for (int channel = 0; channel < 2; ++channel)
            audio.setSample(channel, i, 0.4f * std::sin(0.05f * float(i)));
    ASSERT_TRUE(test::writeWavFile(file, audio, 48000.0, 24));
}

// Two host threads create and prepare an instance each at the same moment, as hosts do while
// opening a project. Both must end up with the one library, loaded once and complete; run under
// ThreadSanitizer this also shows any unsynchronised access inside the shared cache.
TEST(SharedSampleLibrary, TwoThreadsConstructingAndPreparingAtOnceLoadItOnce)
{
    // Rounds without files, then with a few recorded ones among the stand-ins.
    for (int round = 0; round < 4; ++round)
    {
        if (round == 2)
            for (const auto* name : {"note_060_v1.wav", "note_063_v2.wav", "hammer_2.wav", "pedal_up.wav"})
                writeTone(installedSamples().getChildFile(name), 24000);

        std::array<std::unique_ptr<TeskPianoProcessor>, 2> instances;
        std::atomic<int> ready{0};
        const auto host = [&](size_t which)
        {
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
            ASSERT_NE(a.keySlots[key].softLayer(), nullptr);
            ASSERT_NE(a.keySlots[key].hardLayer(), nullptr);
            EXPECT_EQ(a.keySlots[key].softLayer(), b.keySlots[key].softLayer());
            EXPECT_EQ(a.keySlots[key].hardLayer(), b.keySlots[key].hardLayer());
        }
        EXPECT_EQ(a.hammerSamples, b.hammerSamples);
        EXPECT_EQ(a.pedalUpSample, b.pedalUpSample);

        // Both play at once from the shared buffers.
        std::array<float, 2> peaks{};
        const auto play = [&](size_t which)
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
            for (int block = 0; block < 20; ++block)
            {
                instances[which]->processBlock(buffer, midi);
                midi.clear();
                // A NaN block leaves NaN behind: the checks below fail on it.
                const float peak = test::peakOf(buffer, -1, 0, 256);
                peaks[which] = std::isnan(peak) ? peak : std::max(peaks[which], peak);
            }
        };
        std::thread playFirst(play, size_t(0)), playSecond(play, size_t(1));
        playFirst.join();
        playSecond.join();
        EXPECT_GT(peaks[0], 0.0f);
        EXPECT_GT(peaks[1], 0.0f);
        EXPECT_EQ(a.keySlots[60].softLayer()->numSamples == 24000, round >= 2);
    }
    for (const auto& file : installedSamples().findChildFiles(juce::File::findFiles, false, "*.wav"))
        file.deleteFile();
}

} // namespace
} // namespace tesk
