// CPU time of the engine's fixed stages alone per second of audio at 48 kHz, block 512: the room
// reverb and the microphone buses, fed a steady noise with steady controls. They run every block
// whether one voice sounds or sixty-four, so they set the floor of the engine's cost.

#include "engine/MicBuses.h"
#include "engine/RoomReverb.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace tesk;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Each sample comes from a linear congruential step: the top 23 bits of the seed (0 to 8388607),
// less 1 << 22, over 1 << 24, give values from -0.25 to just under 0.25. Different seeds give the
// two channels different noise.
std::vector<float> noise(size_t length, unsigned seed)
{
    std::vector<float> x(length);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = float(int(seed >> 9) - (1 << 22)) / float(1 << 24);
    }
    return x;
}

void roomReverb(benchmark::State& state)
{
    RoomReverb reverb;
    reverb.setSampleRate(rate);
    RoomReverb::Parameters parameters;
    parameters.roomSize = 0.86f;
    parameters.damping = 0.6f;
    parameters.wetLevel = 1.0f;
    parameters.dryLevel = 0.0f;
    parameters.width = 0.8f;
    reverb.setParameters(parameters);
    // One block of noise is made once and fed again every block, so making input costs nothing
    // inside the timed loop.
    const auto inL = noise(blockSize, 1), inR = noise(blockSize, 2);
    std::vector<float> left(blockSize), right(blockSize);

    // Each iteration renders 94 blocks (48000 / 512 = 93.75, rounded up by the loop), 48128
    // samples, slightly more than one second.
    for (auto _ : state)
        for (int done = 0; done < static_cast<int>(rate); done += blockSize)
        {
            // processStereo works in place, so the input is copied back each block; otherwise the
            // reverb would be fed its own output.
            left = inL;
            right = inR;
            reverb.processStereo(left.data(), right.data(), blockSize);
            benchmark::DoNotOptimize(left.data());
        }
    state.SetLabel("time per iteration = CPU per second of audio");
}
BENCHMARK(roomReverb)->Unit(benchmark::kMillisecond);

void micBuses(benchmark::State& state)
{
    MicBuses buses;
    buses.prepare(rate);
    const auto voicesL = noise(blockSize, 3), voicesR = noise(blockSize, 4);
    // The controls point into these vectors, which are never resized, so the pointers stay valid
    // for the whole run.
    const std::vector<float> zeros(blockSize, 0.0f), ones(blockSize, 1.0f), half(blockSize, 0.5f);
    MicControls controls{};
    controls.expression = ones.data();
    controls.character = half.data();
    for (const auto mic : allMics)
        controls.levels[mic] = half.data();
    controls.brightness = ones.data();
    controls.warmth = half.data();
    controls.presence = half.data();
    controls.width = ones.data();
    std::vector<float> mixL(blockSize), mixR(blockSize), presenceL(blockSize), presenceR(blockSize);

    // The position keeps counting across iterations instead of restarting at zero, as a stream
    // would.
    int64_t position = 0;
    for (auto _ : state)
        for (int done = 0; done < static_cast<int>(rate); done += blockSize, position += blockSize)
        {
            // The second input pair is fed silence.
            buses.process(blockSize, position, { voicesL.data(), voicesR.data() }, { zeros.data(), zeros.data() }, controls,
                          { mixL.data(), mixR.data() }, { presenceL.data(), presenceR.data() });
            benchmark::DoNotOptimize(mixL.data());
        }
    state.SetLabel("time per iteration = CPU per second of audio");
}
BENCHMARK(micBuses)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
