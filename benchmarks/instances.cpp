// What many instances in one process cost, as a host sees it: the first instance's construction,
// its first prepareToPlay, then a second instance constructed and prepared while the first lives,
// with the resident memory each step adds. Run for the synthetic set (no sample files anywhere)
// and for a recorded set in the installed layout (65 generated WAV files of realistic length).
// Each sequence runs several times in one process, all instances freed in between; the figures
// are medians of wall-clock time (the machine is shared, so single runs are noisy).

#include "core/TeskPianoProcessor.h"
#include "samples/KeyMapLayout.h"
#include "support/ScratchDataFolders.h"
#include "support/WavFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int repeats = 5;

double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1.0e-9 * double(now.tv_nsec);
}

struct Step
{
    double seconds = 0.0;
    double cpuSeconds = 0.0; // of every thread of the process
    double addedMiB = 0.0;
};

template <typename Action> Step measure(Action&& action)
{
    const double before = residentMiB();
    const double cpuStart = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    action();
    return {secondsSince(start), processCpuSeconds() - cpuStart, residentMiB() - before};
}

struct Sequence
{
    Step firstConstruction, firstPrepare, secondReady;
};

Sequence runSequence()
{
    Sequence result;
    std::unique_ptr<tesk::TeskPianoProcessor> first, second;
    result.firstConstruction = measure([&] { first = std::make_unique<tesk::TeskPianoProcessor>(); });
    result.firstPrepare = measure([&] { first->prepareToPlay(sampleRate, blockSize); });
    result.secondReady = measure(
        [&]
        {
            second = std::make_unique<tesk::TeskPianoProcessor>();
            second->prepareToPlay(sampleRate, blockSize);
        });
    second.reset();
    first.reset();
    malloc_trim(0); // hand freed memory back, so the next run's figures start from the same place
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printStep(const char* name, const std::vector<Sequence>& runs, Step Sequence::*step)
{
    std::vector<double> seconds, cpu, mib;
    for (const auto& run : runs)
    {
        seconds.push_back((run.*step).seconds);
        cpu.push_back((run.*step).cpuSeconds);
        mib.push_back((run.*step).addedMiB);
    }
    std::printf("  %-40s %8.1f ms %8.1f ms CPU %7.1f MiB\n", name, 1000.0 * median(seconds),
                1000.0 * median(cpu), median(mib));
}

void report(const char* setName)
{
    std::vector<Sequence> runs;
    for (int i = 0; i < repeats; ++i)
        runs.push_back(runSequence());
    std::printf("%s (median of %d runs)\n", setName, repeats);
    printStep("first instance: construction", runs, &Sequence::firstConstruction);
    printStep("first instance: first prepareToPlay", runs, &Sequence::firstPrepare);
    printStep("second instance: construction + prepare", runs, &Sequence::secondReady);
}

// A decaying two-partial tone in 24-bit stereo at 48 kHz: the size and format of a recording.
void writeRecordedNote(const juce::File& file, double frequency, double seconds)
{
    const int frames = int(seconds * sampleRate);
    juce::AudioBuffer<float> audio(2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = double(i) / sampleRate;
        const double v = 0.5 * std::exp(-t / 2.5) *
                         (std::sin(juce::MathConstants<double>::twoPi * frequency * t) +
                          0.3 * std::sin(juce::MathConstants<double>::twoPi * 2.01 * frequency * t));
        audio.setSample(0, i, float(v));
        audio.setSample(1, i, float(0.9 * v));
    }
    tesk::test::writeWavFile(file, audio, sampleRate, 24);
}

// 60 notes of 9 s (about 155 MB in all) and the five noises, in the user's installed folder.
void writeRecordedSet(const juce::File& samples)
{
    samples.createDirectory();
    for (int index = 0; index < tesk::sampledRootCount; ++index)
    {
        const int root = tesk::sampledRoot(index);
        const double hz = juce::MidiMessage::getMidiNoteInHertz(root);
        for (int layer = 1; layer <= 2; ++layer)
            writeRecordedNote(samples.getChildFile(juce::String::formatted("note_%03d_v%d.wav", root, layer)),
                              hz, 9.0);
    }
    for (int hammer = 1; hammer <= tesk::hammerSampleCount; ++hammer)
        writeRecordedNote(samples.getChildFile(juce::String::formatted("hammer_%d.wav", hammer)),
                          90.0 + 12.0 * hammer, 0.2);
    writeRecordedNote(samples.getChildFile("pedal_down.wav"), 55.0, 0.5);
    writeRecordedNote(samples.getChildFile("pedal_up.wav"), 65.0, 0.5);
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto scratch = tesk::test::useScratchDataFolders("tesk-instances-benchmark-");
    std::printf("resident at start: %.1f MiB\n", residentMiB());

    report("synthetic set");

    const auto userData = juce::File(juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {}));
    writeRecordedSet(userData.getChildFile("Sabrune Audio/Tesk Piano/Samples"));
    report("recorded set, 60 notes of 9 s in 24-bit stereo");

    scratch.deleteRecursively();
    return 0;
}
