// What an instance costs while it has nothing to play: one note, then 300 s of silence, through the
// processor's block callback as a host calls it (48 kHz, blocks of 512, the synthetic piano). The
// figure is the CPU time of the thread that runs the callback: the whole render, and per second of
// audio over the silence once the note's tail is gone. Each run takes a fresh instance; the figures
// are medians of several runs, as the machine is shared.

#include "core/TeskPianoProcessor.h"
#include "support/ScratchDataFolders.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int repeats = 5;
constexpr double heldSeconds = 1.0;     // the note, from its key going down to its key coming up
constexpr double silenceSeconds = 300.0; // after the key comes up
constexpr double settledSeconds = 30.0;  // the share of the silence the steady figure leaves out

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1.0e-9 * double(now.tv_nsec);
}

struct Run
{
    double totalCpu = 0.0;   // seconds, over the note and all the silence
    double settledCpu = 0.0; // seconds, over the silence after its first settledSeconds
};

Run runOnce()
{
    auto processor = std::make_unique<tesk::TeskPianoProcessor>();
    processor->setNonRealtime(false);
    processor->prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    const auto noteOff = static_cast<long long>(heldSeconds * sampleRate);
    const auto total = noteOff + static_cast<long long>(silenceSeconds * sampleRate);
    const auto settled = noteOff + static_cast<long long>(settledSeconds * sampleRate);

    Run run;
    double settledStart = 0.0;
    const double start = threadCpuSeconds();
    for (long long at = 0; at < total; at += blockSize)
    {
        midi.clear();
        if (at == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0);
        if (noteOff >= at && noteOff < at + blockSize)
            midi.addEvent(juce::MidiMessage::noteOff(1, 60), int(noteOff - at));
        if (at <= settled && settled < at + blockSize)
            settledStart = threadCpuSeconds();
        processor->processBlock(buffer, midi);
    }
    const double end = threadCpuSeconds();
    run.totalCpu = end - start;
    run.settledCpu = end - settledStart;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto scratch = tesk::test::useScratchDataFolders("tesk-idle-benchmark-");

    std::vector<double> totals, settledPerSecond;
    for (int i = 0; i < repeats; ++i)
    {
        const auto run = runOnce();
        totals.push_back(run.totalCpu);
        settledPerSecond.push_back(run.settledCpu / (silenceSeconds - settledSeconds));
    }

    std::printf("one note (%.0f s held), then %.0f s of silence, 48 kHz, blocks of %d, synthetic piano "
                "(median of %d runs)\n",
                heldSeconds, silenceSeconds, blockSize, repeats);
    std::printf("  CPU of the block callback, whole render:          %8.3f s (%.3f ms per audio second)\n",
                median(totals), 1000.0 * median(totals) / (heldSeconds + silenceSeconds));
    std::printf("  CPU per second of silence, after the first %2.0f s:  %8.4f ms\n", settledSeconds,
                1000.0 * median(settledPerSecond));

    scratch.deleteRecursively();
    return 0;
}
