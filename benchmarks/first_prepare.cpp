// What one process pays to get a recorded set ready to play: the CPU of every thread from start to
// the end of the first prepareToPlay, and the process's resident memory then. Run it once per
// figure (a fresh process each time, as a host starting up):
//
//   build/benchmarks/first_prepare FOLDER     (a set folder; none: the synthetic piano)

#include "core/TeskPianoProcessor.h"
#include "support/ScratchDataFolders.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace
{
double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1.0e-9 * double(now.tv_nsec);
}
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto scratch = tesk::test::useScratchDataFolders("tesk-first-prepare-");
    if (argc > 1)
    {
        const auto samples = juce::File(juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {}))
                                 .getChildFile("Sabrune Audio/Tesk Piano/Samples");
        samples.getParentDirectory().createDirectory();
        juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]).createSymbolicLink(samples, true);
    }

    const double residentAtStart = residentMiB();
    const double cpuAtStart = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto processor = std::make_unique<tesk::TeskPianoProcessor>();
    processor->prepareToPlay(48000.0, 512);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = processCpuSeconds() - cpuAtStart;

    std::printf("set: %s\n", argc > 1 ? argv[1] : "synthetic");
    std::printf("construction + first prepare: %.3f s CPU (all threads), %.3f s wall\n", cpu, wall);
    std::printf("resident memory after the first prepare: %.1f MiB (at start %.1f MiB)\n", residentMiB(),
                residentAtStart);

    processor.reset();
    scratch.deleteRecursively();
    return 0;
}
