// Building the whole sample library with no sample files anywhere: the first instance prepared in
// a process on a machine without the samples pays this. And building it from the recorded piano,
// when TESK_RECORDED_PIANO names a converted set (scripts/get-piano.sh --into FOLDER).

#include "samples/SampleFolderDiscovery.h"
#include "samples/SampleLibrary.h"
#include "samples/SampleTestSupport.h"
#include "samples/SyntheticSounds.h"

#include <benchmark/benchmark.h>

#include <set>

namespace
{
double libraryBytes(const tesk::SampleLibrary& engine)
{
    std::set<const tesk::SampleBuffer*> buffers;
    for (const auto& slot : engine.keySlots)
    {
        buffers.insert(slot.softLayer().get());
        buffers.insert(slot.hardLayer().get());
    }
    for (const auto& hammer : engine.hammerSamples)
        buffers.insert(hammer.get());
    buffers.insert(engine.pedalDownSample.get());
    buffers.insert(engine.pedalUpSample.get());

    double bytes = 0.0;
    for (const auto* buffer : buffers)
        bytes += double(sizeof(tesk::SampleBuffer)) +
                 double(buffer->left.capacity() + buffer->right.capacity()) * sizeof(int16_t);
    return bytes;
}

void buildWholeLibrary(benchmark::State& state, const tesk::SampleLocations& locations)
{
    double bytes = 0.0;
    for (auto _ : state)
    {
        // Nothing else holds the synthetic sounds, so each pass makes them all again.
        const auto library = tesk::loadSampleLibrary(tesk::findSampleFolder(locations));
        bytes = libraryBytes(*library);
        benchmark::DoNotOptimize(library->keySlots[60].softLayer()->left.data());
    }
    state.counters["library_MiB"] = bytes / (1024.0 * 1024.0);
}

void wholeLibraryWithoutFiles(benchmark::State& state)
{
    const tesk::test::ScopedTempFolder root; // holds no sample files
    buildWholeLibrary(state, tesk::test::makeLocationsIn(root.get()));
}
BENCHMARK(wholeLibraryWithoutFiles)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void wholeLibraryFromRecordings(benchmark::State& state)
{
    const juce::File recorded(juce::SystemStats::getEnvironmentVariable("TESK_RECORDED_PIANO", {}));
    if (!recorded.getChildFile("note_060_v1.wav").existsAsFile())
    {
        state.SkipWithError(
            "set TESK_RECORDED_PIANO to a converted set (scripts/get-piano.sh --into FOLDER)");
        return;
    }
    // The per-user data folder's Samples is a link to the set, so nothing is copied.
    const tesk::test::ScopedTempFolder root;
    const auto locations = tesk::test::makeLocationsIn(root.get());
    const auto samples = locations.userSupport.getChildFile("Sabrune Audio/Tesk Piano/Samples");
    samples.getParentDirectory().createDirectory();
    recorded.createSymbolicLink(samples, false);
    buildWholeLibrary(state, locations);
}
BENCHMARK(wholeLibraryFromRecordings)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One note at a time: the longest note with the most partials, the middle, and the top.
void syntheticNote(benchmark::State& state)
{
    const int note = int(state.range(0)), layer = int(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(tesk::makeSyntheticNote(note, layer));
    const auto frames = tesk::makeSyntheticNote(note, layer)->numSamples;
    state.counters["frames_per_s"] =
        benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(syntheticNote)->Args({21, 2})->Args({60, 1})->Args({108, 2})->Unit(benchmark::kMillisecond);

void syntheticNoises(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int hammer = 1; hammer <= 3; ++hammer)
            benchmark::DoNotOptimize(tesk::makeSyntheticHammer(hammer));
        benchmark::DoNotOptimize(tesk::makeSyntheticPedal(true));
        benchmark::DoNotOptimize(tesk::makeSyntheticPedal(false));
    }
}
BENCHMARK(syntheticNoises)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
