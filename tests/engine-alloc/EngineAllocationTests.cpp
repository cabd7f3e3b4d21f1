// Counts every allocation made while the engine plays, through the replaced allocators.
// It lives in a test program of its own so the replacement touches no other suite.

#include "engine/PianoEngine.h"
#include "samples/SampleLibrary.h"
#include "support/ScopedTempFolder.h"
#include "support/StreamedSet.h"
#include "support/allocation/AllocationCounting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

namespace tesk
{
namespace
{
std::shared_ptr<SampleBuffer> makeTone(double frequency, double seconds)
{
    auto buffer = std::make_shared<SampleBuffer>();
    buffer->numSamples = static_cast<int32_t>(48000.0 * seconds);
    for (int i = 0; i < buffer->numSamples; ++i)
        buffer->left.push_back(static_cast<int16_t>(20000.0 * std::sin(0.000130899 * frequency * i)));
    buffer->right = buffer->left;
    return buffer;
}

TEST(EngineAllocation, NoneWhilePlayingADensePassage)
{
    const auto locations = SampleLocations{ juce::File("/nonexistent/tesk-alloc-test"), {}, {} };
    PianoEngine engine(locations);
    const auto tone = makeTone(220.0, 0.5);
    for (auto& key : engine.keySlots)
        key = { 57, tone, tone };
    engine.hammerSamples = { makeTone(900.0, 0.05), makeTone(1200.0, 0.05), makeTone(1500.0, 0.05) };
    engine.pedalDownSample = makeTone(55.0, 0.2);
    engine.pedalUpSample = makeTone(65.0, 0.2);
    engine.samplesLoaded = true;

    constexpr int blockSize = 256;
    engine.prepare(48000.0, blockSize);
    juce::AudioBuffer<float> buffer(2, 8192);
    EngineParams params;

    long allocations = 0;
    {
        test::ScopedAllocationWatch watch;
        for (int block = 0; block < 400; ++block)
        {
            // Seventy notes a block at times: every voice busy, stealing, repeated notes.
            for (int n = 0; n < (block % 10 == 0 ? 70 : 3); ++n)
                engine.noteOn(21 + (block * 7 + n * 5) % 88, 0.2f + 0.01f * float(n % 80));
            if (block % 3 == 0)
                engine.noteOff(21 + (block * 11) % 88);
            engine.setSustain(block % 16 < 8, 0.3f + 0.05f * float(block % 10));
            engine.setSostenuto(block % 24 < 6);
            engine.setSoftPedal(block % 5 == 0);
            engine.setPitchBend(std::sin(float(block) * 0.1f));
            if (block % 97 == 0)
                engine.allNotesOff();
            if (block % 151 == 0)
                engine.resetControllers();

            params.dynamics = 0.5f + 0.4f * std::sin(float(block) * 0.05f);
            params.ribbonOn = block % 50 < 40;
            params.volumeDb = block % 20 == 0 ? -70.0f : -3.0f;
            // Blocks of every length, one much longer than the announced size.
            const int length = block == 200 ? 8192 : 1 + (block * 37) % blockSize;
            engine.render(buffer, 0, length, params);
        }
        allocations = watch.count();
    }

    EXPECT_EQ(allocations, 0);
    EXPECT_GT(engine.activeVoiceCount(), 0);
}

// Voices whose sounds stream: starting, stealing and ending them, reading their rings, waiting for
// the readers offline and fading when they are late, all without allocating.
TEST(EngineAllocation, NoneWhileStreamedVoicesPlay)
{
    test::ScopedTempFolder folder;
    test::writeStreamedSet(folder.get(), {{54, 57, 60, 63, 66}, 4, 1.5});
    const auto library = loadSampleLibrary(folder.get());

    for (const bool offline : {true, false})
    {
        SCOPED_TRACE(offline ? "offline" : "in real time");
        PianoEngine engine(SampleLocations{juce::File("/nonexistent/tesk-alloc-test"), {}, {}});
        engine.useLibrary(library);
        engine.prepare(48000.0, 256);
        engine.setOffline(offline);
        juce::AudioBuffer<float> buffer(2, 256);
        EngineParams params;

        long allocations = 0;
        {
            test::ScopedAllocationWatch watch;
            for (int block = 0; block < 600; ++block)
            {
                if (block % 4 == 0)
                    for (int n = 0; n < (block % 40 == 0 ? 70 : 2); ++n)
                        engine.noteOn(53 + (block + n * 3) % 15, 0.1f + 0.011f * float(n % 80));
                if (block % 7 == 0)
                    engine.noteOff(53 + block % 15);
                engine.setSustain(block % 32 < 12, 1.0f);
                engine.render(buffer, 0, 1 + (block * 37) % 256, params);
            }
            allocations = watch.count();
        }
        EXPECT_EQ(allocations, 0);
    }
}

// The player raises and lowers the polyphony while streamed voices play: the voices it adds get
// their streams' memory on the player's thread, never on the audio thread.
TEST(EngineAllocation, NoneWhileThePolyphonyChangesUnderStreamedVoices)
{
    test::ScopedTempFolder folder;
    test::writeStreamedSet(folder.get(), {{54, 57, 60, 63, 66}, 2, 1.0});
    PianoEngine engine(SampleLocations{juce::File("/nonexistent/tesk-alloc-test"), {}, {}});
    engine.useLibrary(loadSampleLibrary(folder.get()));
    engine.prepare(48000.0, 256);

    std::atomic<long> allocations{0};
    std::atomic<bool> done{false};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 256);
        test::ScopedAllocationWatch watch;
        for (int block = 0; block < 800; ++block)
        {
            if (block % 8 == 0)
                for (int n = 0; n < 40; ++n)
                    engine.noteOn(53 + (block / 8 + n) % 15, 0.2f + 0.01f * float(n));
            engine.setSustain(block % 64 < 48, 1.0f);
            engine.render(buffer, 0, 256, EngineParams{});
        }
        allocations = watch.count();
        done = true;
    });
    for (int change = 0; !done; ++change)
    {
        engine.setPolyphony(change % 2 == 0 ? mostVoices - 16 * (change % 5) : defaultPolyphony);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    audio.join();
    EXPECT_EQ(allocations.load(), 0);
}

// Called through volatile pointers, so that the compiler cannot pair an allocation with its release
// and remove both.
void* (*volatile cMalloc)(size_t) = std::malloc;
void* (*volatile cCalloc)(size_t, size_t) = std::calloc;
void* (*volatile cRealloc)(void*, size_t) = std::realloc;
void* (*volatile cAlignedAlloc)(size_t, size_t) = std::aligned_alloc;
void (*volatile cFree)(void*) = std::free;

// Every block passes through here on its way back, so that the compiler cannot drop a new-expression
// whose result is never used.
void* volatile lastBlock = nullptr;

template <typename T>
T* kept(T* block)
{
    lastBlock = block;
    return block;
}

struct alignas(64) CacheLine
{
    float values[16];
};

struct AllocationCase
{
    const char* name;
    std::function<void()> allocateAndRelease;
};

const AllocationCase everyKindOfAllocation[]{
    {"OperatorNew", [] { delete kept(new std::vector<float>(100)); }},
    {"ArrayNew", [] { delete[] kept(new float[100]); }},
    {"AlignedNew", [] { delete kept(new CacheLine()); }},
    {"AlignedArrayNew", [] { delete[] kept(new CacheLine[4]); }},
    {"NothrowNew", [] { delete kept(new (std::nothrow) int(3)); }},
    {"Malloc", [] { cFree(cMalloc(100)); }},
    {"Calloc", [] { cFree(cCalloc(10, 10)); }},
    {"Realloc", [] { cFree(cRealloc(nullptr, 100)); }},
    {"AlignedAlloc", [] { cFree(cAlignedAlloc(64, 128)); }},
    {"PosixMemalign",
     []
     {
         void* memory = nullptr;
         ASSERT_EQ(posix_memalign(&memory, 64, 128), 0);
         cFree(memory);
     }},
    {"JuceString", [] { juce::String text("more than a short string's inline bytes"); text << 12345; }},
};

TEST(EngineAllocation, TheCounterSeesEveryKindOfAllocation)
{
    for (const auto& c : everyKindOfAllocation)
    {
        test::ScopedAllocationWatch watch;
        c.allocateAndRelease();
        EXPECT_GE(watch.count(), 1) << c.name;
    }
}

TEST(EngineAllocation, TheCounterWatchesOnlyItsOwnThread)
{
    test::ScopedAllocationWatch watch;
    std::thread([] { cFree(cMalloc(100)); }).join();
    const long afterOtherThread = watch.count();
    // Starting the thread allocated here; its malloc on the other thread is not counted.
    cFree(cMalloc(100));
    EXPECT_EQ(watch.count(), afterOtherThread + 1);
}

} // namespace
} // namespace tesk
