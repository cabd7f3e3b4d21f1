// CPU time of the sound engine per second of audio: a fixed number of sounding voices at two
// block sizes, and a dense two-minute passage of chords, runs and pedalling.

#include "engine/PianoEngine.h"
#include "samples/KeyMapLayout.h"
#include "samples/SampleLibrary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <string_view>
#include <vector>

namespace tesk
{
// Write access to the voices, to set up more sounding voices than a piano has keys.
struct PianoEngineInspector
{
    static Voices& voices(PianoEngine& engine) { return engine.voices; }
};
} // namespace tesk

namespace
{
using namespace tesk;

constexpr double rate = 48000.0;

// A decaying tone with a few partials, different for every root, long enough that held notes keep
// sounding through a benchmark iteration.
std::shared_ptr<SampleBuffer> makeNote(int root, int layer, double seconds)
{
    auto buffer = std::make_shared<SampleBuffer>();
    buffer->numSamples = static_cast<int32_t>(rate * seconds);
    buffer->rootNote = root;
    const double f = 440.0 * std::pow(2.0, (root - 69) / 12.0);
    buffer->left.resize(static_cast<size_t>(buffer->numSamples));
    buffer->right.resize(buffer->left.size());
    for (size_t i = 0; i < buffer->left.size(); ++i)
    {
        const double t = double(i) / rate;
        double x = 0.0;
        for (int partial = 1; partial <= 4 + layer; ++partial)
            x += std::sin(2.0 * M_PI * f * partial * t) / partial;
        x *= std::exp(-t / 4.0) * 12000.0;
        buffer->left[i] = static_cast<int16_t>(x);
        buffer->right[i] = static_cast<int16_t>(0.9 * x);
    }
    return buffer;
}

struct Library
{
    std::array<KeySlot, 128> keys;
    std::vector<std::shared_ptr<SampleBuffer>> hammers;
    std::shared_ptr<SampleBuffer> pedalDown, pedalUp;

    Library()
    {
        std::vector<KeySlot> roots;
        for (int index = 0; index < sampledRootCount; ++index)
        {
            const int root = sampledRoot(index);
            roots.push_back({ root, makeNote(root, 1, 4.0), makeNote(root, 2, 4.0) });
        }
        keys = keySlotsFromRoots(roots);
        for (int j = 0; j < 3; ++j)
            hammers.push_back(makeNote(90 + j, 1, 0.08));
        pedalDown = makeNote(33, 1, 0.4);
        pedalUp = makeNote(36, 1, 0.4);
    }

    static const Library& shared()
    {
        static const Library library;
        return library;
    }
};

std::unique_ptr<PianoEngine> makeEngine(int blockSize)
{
    auto engine = std::make_unique<PianoEngine>(
        SampleLocations{ juce::File("/nonexistent/tesk-benchmark"), juce::File(), juce::File() });
    const auto& library = Library::shared();
    engine->keySlots = library.keys;
    engine->hammerSamples = library.hammers;
    engine->pedalDownSample = library.pedalDown;
    engine->pedalUpSample = library.pedalUp;
    engine->samplesLoaded = true;
    engine->prepare(rate, blockSize);
    return engine;
}

// Times one second of audio per iteration (reverb on), from the notes `strike` starts, untimed, on
// a reset engine.
void timeOneSecond(benchmark::State& state, PianoEngine& engine, int blockSize,
                   const std::function<void(PianoEngine&)>& strike)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    const EngineParams params;
    for (auto _ : state)
    {
        state.PauseTiming();
        engine.reset();
        strike(engine);
        state.ResumeTiming();

        for (int done = 0; done < static_cast<int>(rate); done += blockSize)
            engine.render(buffer, 0, blockSize, params);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    state.counters["sounding"] = engine.activeVoiceCount();
    state.SetLabel("time per iteration = CPU per second of audio");
}

// `voices` notes held.
void sustainedVoices(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    const int blockSize = static_cast<int>(state.range(1));
    auto engine = makeEngine(blockSize);
    timeOneSecond(state, *engine, blockSize, [voices](PianoEngine& e) {
        for (int v = 0; v < voices; ++v)
            e.noteOn(24 + v, 0.5f + 0.007f * float(v));
    });
}
BENCHMARK(sustainedVoices)
    ->ArgsProduct({ { 1, 16, 64 }, { 64, 512 } })
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({ "voices", "block" });

// As many voices sounding as the polyphony allows: the 88 keys struck under the pedal, and their
// voices copied, a little further on in their sounds, into the rest (a dense pedalled passage's
// release tails, held still for the measurement).
void voicesAtPolyphony(benchmark::State& state)
{
    const int polyphony = static_cast<int>(state.range(0));
    constexpr int blockSize = 512;
    auto engine = makeEngine(blockSize);
    engine->setPolyphony(polyphony);
    timeOneSecond(state, *engine, blockSize, [polyphony](PianoEngine& e) {
        constexpr int keys = 88;
        e.setSustain(true, 1.0f);
        for (int key = 0; key < std::min(keys, polyphony); ++key)
            e.noteOn(21 + key, 0.4f + 0.005f * float(key));
        auto& voices = PianoEngineInspector::voices(e);
        for (int copy = keys; copy < polyphony; ++copy)
        {
            auto& voice = voices[size_t(copy)];
            voice = voices[size_t(copy % keys)];
            voice.position += 997.0 * (copy / keys);
            voice.serial += uint64_t(copy);
        }
    });
}
BENCHMARK(voicesAtPolyphony)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->ArgNames({"polyphony"});

// A deterministic two-minute passage: left-hand chords every half beat with the pedal changed
// every bar, right-hand runs of sixteenths, velocities from a small pseudo-random sequence.
struct Event
{
    int sample;
    enum Kind
    {
        On,
        Off,
        PedalDown,
        PedalUp
    } kind;
    int note;
    float velocity;
};

std::vector<Event> densePassage(int seconds)
{
    std::vector<Event> events;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    const int beat = static_cast<int>(rate * 0.4); // 150 bpm
    const int total = seconds * static_cast<int>(rate);
    for (int t = 0, step = 0; t < total; t += beat / 4, ++step)
    {
        if (step % 16 == 0)
        {
            events.push_back({ t, Event::PedalUp, 0, 0.0f });
            events.push_back({ t + 200, Event::PedalDown, 0, 0.0f });
        }
        if (step % 2 == 0)
        {
            const int root = 36 + (step / 8) % 12;
            for (const int interval : { 0, 7, 12, 16 })
            {
                events.push_back({ t, Event::On, root + interval, 0.4f + 0.4f * next() });
                events.push_back({ t + beat / 3, Event::Off, root + interval, 0.0f });
            }
        }
        const int melody = 60 + (step * 5) % 29;
        events.push_back({ t, Event::On, melody, 0.3f + 0.6f * next() });
        events.push_back({ t + beat / 5, Event::Off, melody, 0.0f });
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.sample < b.sample; });
    return events;
}

// Plays the events into the engine block by block, cutting each block at its events, and hands
// every finished block to `afterBlock`.
template <typename AfterBlock>
void playPassage(PianoEngine& engine, const std::vector<Event>& events, int seconds, int blockSize,
                 juce::AudioBuffer<float>& buffer, AfterBlock&& afterBlock)
{
    const EngineParams params;
    size_t e = 0;
    for (int start = 0; start < seconds * static_cast<int>(rate); start += blockSize)
    {
        int rendered = 0;
        for (; e < events.size() && events[e].sample < start + blockSize; ++e)
        {
            const auto& ev = events[e];
            const int at = ev.sample - start;
            if (at > rendered)
            {
                engine.render(buffer, rendered, at - rendered, params);
                rendered = at;
            }
            switch (ev.kind)
            {
            case Event::On: engine.noteOn(ev.note, ev.velocity); break;
            case Event::Off: engine.noteOff(ev.note); break;
            case Event::PedalDown: engine.setSustain(true, 1.0f); break;
            case Event::PedalUp: engine.setSustain(false, 0.0f); break;
            }
        }
        if (rendered < blockSize)
            engine.render(buffer, rendered, blockSize - rendered, params);
        afterBlock();
    }
}

void densePassageTwoMinutes(benchmark::State& state)
{
    constexpr int seconds = 120;
    const int blockSize = static_cast<int>(state.range(0));
    const auto events = densePassage(seconds);
    juce::AudioBuffer<float> buffer(2, blockSize);
    double voiceSum = 0.0;
    long blocks = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto engine = makeEngine(blockSize);
        state.ResumeTiming();

        playPassage(*engine, events, seconds, blockSize, buffer, [&] {
            voiceSum += engine->activeVoiceCount();
            ++blocks;
        });
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    state.counters["meanVoices"] = voiceSum / double(blocks);
    state.counters["cpuPerAudioSecond"] = benchmark::Counter(double(seconds), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel("time per iteration covers 120 s of audio");
}
BENCHMARK(densePassageTwoMinutes)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond)->Iterations(2);

// Writes the first `seconds` of the dense passage, rendered at block 512, as interleaved 32-bit
// floats, so that two builds of the engine can be compared sample for sample.
bool writeDensePassage(const char* path, int seconds)
{
    constexpr int blockSize = 512;
    const auto events = densePassage(seconds);
    auto engine = makeEngine(blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::FileOutputStream out{ juce::File::getCurrentWorkingDirectory().getChildFile(path) };
    if (!out.openedOk() || !out.setPosition(0) || !out.truncate().wasOk())
        return false;

    playPassage(*engine, events, seconds, blockSize, buffer, [&] {
        for (int i = 0; i < blockSize; ++i)
            for (int channel = 0; channel < 2; ++channel)
                out.writeFloat(buffer.getSample(channel, i));
    });
    out.flush();
    return out.getStatus().wasOk();
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1.0e-9 * double(now.tv_nsec);
}

// The dense passage played from a recorded set in the installed layout, its long sounds streamed:
// the CPU of the whole process (the reader threads too) per second of audio, and how many times
// faster than real time the render went. Offline the render waits for every streamed frame, so
// that figure is what the readers sustain; played as fast in real time it shows how many voices
// a host that renders faster than it claims would lose.
void densePassageRecorded(benchmark::State& state, std::shared_ptr<const SampleLibrary> library, bool offline)
{
    constexpr int seconds = 120;
    const int blockSize = static_cast<int>(state.range(0));
    const auto events = densePassage(seconds);
    juce::AudioBuffer<float> buffer(2, blockSize);
    double cpu = 0.0, wall = 0.0;
    uint32_t late = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto engine = std::make_unique<PianoEngine>(
            SampleLocations{ juce::File("/nonexistent/tesk-benchmark"), juce::File(), juce::File() });
        engine->useLibrary(library);
        engine->prepare(rate, blockSize);
        engine->setOffline(offline);
        state.ResumeTiming();

        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        playPassage(*engine, events, seconds, blockSize, buffer, [] {});
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += processCpuSeconds() - cpuStart;
        late += engine->lateVoiceCount();
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    const double runs = double(state.iterations());
    state.counters["processCpuPerAudioSecond"] = cpu / runs / seconds;
    state.counters["timesRealTime"] = seconds * runs / wall;
    state.counters["lateVoices"] = double(late) / runs;
}

} // namespace

// `engine_render --write-dense-passage FILE` writes the passage instead of timing anything.
// With TESK_RECORDED_PIANO=FOLDER the dense passage is also played from the set in FOLDER.
int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--write-dense-passage")
        return writeDensePassage(argv[2], 20) ? 0 : 1;

    if (const char* folder = std::getenv("TESK_RECORDED_PIANO"))
    {
        const auto library = loadSampleLibrary(juce::File(folder));
        for (const bool offline : {true, false})
            benchmark::RegisterBenchmark(offline ? "densePassageRecorded/offline" : "densePassageRecorded/realTime",
                                         densePassageRecorded, library, offline)
                ->Arg(512)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(2)
                ->UseRealTime();
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
