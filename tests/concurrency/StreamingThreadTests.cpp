// Two instances streaming at once from the process's readers, one offline and one in real time,
// with voices taken over mid-read and a disk that is sometimes slow: under ThreadSanitizer this is
// where a data race between the readers and the audio threads would show.

#include "engine/PianoEngine.h"
#include "samples/SampleLibrary.h"
#include "samples/StreamReadDelay.h"
#include "support/ScopedTempFolder.h"
#include "support/Levels.h"
#include "support/StreamedSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace tesk
{

// Voices added by the player while others stream: their rings are made on the player's thread and
// first read by the audio thread and the readers.
TEST(StreamingThreads, PolyphonyRaisedAndLoweredWhileVoicesStream)
{
    test::ScopedTempFolder folder;
    test::writeStreamedSet(folder.get(), {{57, 60, 63}, 2, 1.0});
    PianoEngine engine(SampleLocations{juce::File("/nonexistent/tesk-thread-test"), {}, {}});
    engine.useLibrary(loadSampleLibrary(folder.get()));
    engine.prepare(48000.0, 128);

    std::atomic<bool> done{false};
    float peak = 0.0f;
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 128);
        for (int block = 0; block < 1200; ++block)
        {
            if (block % 6 == 0)
                for (int n = 0; n < 30; ++n)
                    engine.noteOn(56 + (block / 6 + n) % 9, 0.3f + 0.02f * float(n));
            engine.setSustain(block % 90 < 70, 1.0f);
            buffer.clear();
            engine.render(buffer, 0, 128, EngineParams{});
            const float blockPeak = test::peakOf(buffer, -1, 0, 128); // NaN when not finite
            peak = std::isfinite(blockPeak) ? std::max(peak, blockPeak) : INFINITY;
        }
        done = true;
    });
    for (int change = 0; !done; ++change)
    {
        engine.setPolyphony(change % 2 == 0 ? mostVoices : 96);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    audio.join();
    EXPECT_TRUE(std::isfinite(peak));
    EXPECT_GT(peak, 0.0f);
}

TEST(StreamingThreads, TwoInstancesStreamWhileReadersReadAndVoicesAreTakenOver)
{
    test::ScopedTempFolder folder;
    test::writeStreamedSet(folder.get(), {{57, 60, 63}, 3, 1.2});
    const auto library = loadSampleLibrary(folder.get());

    const auto play = [&library](bool offline, float* peakOut)
    {
        PianoEngine engine(SampleLocations{juce::File("/nonexistent/tesk-thread-test"), {}, {}});
        engine.useLibrary(library);
        engine.prepare(48000.0, 128);
        engine.setOffline(offline);
        juce::AudioBuffer<float> buffer(2, 128);
        float peak = 0.0f;
        for (int block = 0; block < 1500; ++block)
        {
            if (block % 5 == 0)
                for (int n = 0; n < 6; ++n)
                    engine.noteOn(56 + (block / 5 + n * 2) % 9, 0.2f + 0.1f * float(n));
            if (block % 11 == 0)
                engine.noteOff(56 + block % 9);
            buffer.clear();
            engine.render(buffer, 0, 128, EngineParams{});
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 128; ++i)
                {
                    const float v = buffer.getSample(channel, i);
                    peak = std::isfinite(v) ? std::max(peak, std::abs(v)) : INFINITY;
                }
        }
        *peakOut = peak;
    };

    float offlinePeak = 0.0f, realTimePeak = 0.0f;
    std::thread disk(
        []
        {
            for (int i = 0; i < 40; ++i)
            {
                streamReadDelayMs().store(i % 2 == 0 ? 4 : 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            streamReadDelayMs().store(0);
        });
    std::thread offline(play, true, &offlinePeak);
    play(false, &realTimePeak);
    offline.join();
    disk.join();

    EXPECT_TRUE(std::isfinite(offlinePeak));
    EXPECT_TRUE(std::isfinite(realTimePeak));
    EXPECT_GT(offlinePeak, 0.0f);
}

} // namespace tesk
