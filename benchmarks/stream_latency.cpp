// How long after a note starts its first streamed frames arrive: a burst of streams started at
// once on sounds just pushed out of the page cache (a cold disk), the time until each one's first
// read is in, and so how much of every sound must stay in memory. Also the same with the files
// cached, and with the disk made slow on purpose.
//
//   build/benchmarks/stream_latency SET-FOLDER

#include "samples/SampleLibrary.h"
#include "samples/SampleStreamer.h"
#include "samples/StreamReadDelay.h"
#include "samples/StreamingLimits.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Drops a file's pages from the page cache, so its next read comes from the disk.
void evict(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0)
    {
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// Starts `count` streams at once, each on its own sound, and gives the milliseconds until each
// had its first frames beyond the held ones, sorted.
std::vector<double> burst(const std::vector<const tesk::SampleBuffer*>& sounds, size_t count, bool cold)
{
    if (cold)
        for (size_t i = 0; i < count; ++i)
            evict(sounds[i]->stream->path);
    auto streamer = tesk::SampleStreamer::shared();
    auto set = streamer->open(count, nullptr);
    const auto start = Clock::now();
    for (size_t i = 0; i < count; ++i)
        (*set)[i].start(*sounds[i]);
    std::vector<double> arrived(count, -1.0);
    for (size_t done = 0; done < count;)
    {
        for (size_t i = 0; i < count; ++i)
            if (arrived[i] < 0.0 && (*set)[i].readyEnd() > sounds[i]->numSamples)
            {
                arrived[i] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                ++done;
            }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (size_t i = 0; i < count; ++i)
        (*set)[i].stop();
    std::sort(arrived.begin(), arrived.end());
    return arrived;
}

void report(const char* what, const std::vector<double>& ms)
{
    std::printf("  %-44s median %6.1f ms, 90%% %6.1f ms, slowest %6.1f ms\n", what, ms[ms.size() / 2],
                ms[ms.size() * 9 / 10], ms.back());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: stream_latency SET-FOLDER\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juceRunning;
    const auto library = tesk::loadSampleLibrary(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));

    // Every streamed layer of the set, in a fixed order.
    std::vector<const tesk::SampleBuffer*> sounds;
    for (size_t key = 0; key < library->keySlots.size(); ++key)
    {
        const auto& slot = library->keySlots[key];
        if (slot.rootNote != int(key))
            continue;
        for (int layer = 0; layer < slot.layerCount; ++layer)
            if (slot.layers[size_t(layer)]->stream != nullptr)
                sounds.push_back(slot.layers[size_t(layer)].get());
    }
    std::printf("%zu streamed sounds; %d frames held of each (%.0f ms at 48 kHz)\n", sounds.size(),
                tesk::streaming::heldFrames, tesk::streaming::heldFrames / 48.0);

    for (const size_t count : {size_t(2), size_t(20), size_t(64), size_t(128)})
    {
        if (count > sounds.size())
            break;
        std::printf("%zu streams started at once (%zu notes of two layers):\n", count, count / 2);
        report("files cached", burst(sounds, count, false));
        report("files pushed out of the page cache", burst(sounds, count, true));
        tesk::streamReadDelayMs().store(20);
        report("every read 20 ms late", burst(sounds, count, false));
        tesk::streamReadDelayMs().store(0);
    }
    return 0;
}
