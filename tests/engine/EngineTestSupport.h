#pragma once

#include "engine/PianoEngine.h"
#include "samples/KeyMapLayout.h"
#include "support/Levels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tesk
{

// Read access to the engine's inside, for tests only.
struct PianoEngineInspector
{
    static const Voices& voices(const PianoEngine& e) { return e.voices; }
    static Voices& voices(PianoEngine& e) { return e.voices; }
    static const NoiseVoices& noiseVoices(const PianoEngine& e) { return e.noiseVoices; }
    static const EngineSmoothers& smoothers(const PianoEngine& e) { return e.smoothers; }
    static const MicBuses& micBuses(const PianoEngine& e) { return e.micBuses; }
    static const OutputStage& output(const PianoEngine& e) { return e.output; }
    static float sustainAmount(const PianoEngine& e) { return e.sustainAmount; }
    static float pitchBend(const PianoEngine& e) { return e.pitchBend; }
    static int32_t noiseCounter(const PianoEngine& e) { return e.noiseCounter; }
};

using Inspect = PianoEngineInspector;

namespace test
{

constexpr double pi = 3.14159265358979323846;

// A sine of the given frequency as a sample buffer, at full scale times amplitude.
inline std::shared_ptr<SampleBuffer> makeSine(double frequency, double rate, double seconds, int rootNote = 60,
                                              float amplitude = 0.5f)
{
    auto buffer = std::make_shared<SampleBuffer>();
    buffer->sampleRate = rate;
    buffer->numSamples = static_cast<int32_t>(rate * seconds);
    buffer->rootNote = rootNote;
    buffer->gain = amplitude / 32767.0f;
    buffer->left.resize(static_cast<size_t>(buffer->numSamples));
    for (size_t i = 0; i < buffer->left.size(); ++i)
        buffer->left[i] = static_cast<int16_t>(std::lround(32767.0 * std::sin(2.0 * pi * frequency * double(i) / rate)));
    buffer->right = buffer->left;
    return buffer;
}

// A buffer holding one constant value (as a fraction of full scale) in both channels.
inline std::shared_ptr<SampleBuffer> makeConstant(float value, int numSamples, double rate = 48000.0)
{
    auto buffer = std::make_shared<SampleBuffer>();
    buffer->sampleRate = rate;
    buffer->numSamples = numSamples;
    buffer->left.assign(static_cast<size_t>(numSamples), static_cast<int16_t>(std::lround(value * 32767.0f)));
    buffer->right = buffer->left;
    return buffer;
}

inline double noteFrequency(double note)
{
    constexpr double a4 = 440.0;
    return a4 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Locations that point at a folder which does not exist, so no real sample is ever read.
inline SampleLocations nowhere()
{
    const auto missing = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getChildFile("tesk-engine-tests-no-such-folder");
    return { missing.getChildFile("system"), missing.getChildFile("user"), missing.getChildFile("bundle") };
}

// Every key plays a sine at its root's pitch (roots a minor third apart from A0, as in the real
// key map); three hammer buffers and two pedal buffers of their own.
struct TestSounds
{
    double seconds = 2.0;
    std::array<KeySlot, 128> keys;
    std::vector<std::shared_ptr<SampleBuffer>> hammers;
    std::shared_ptr<SampleBuffer> pedalDown, pedalUp;

    explicit TestSounds(double lengthSeconds, double rate = 48000.0) : seconds(lengthSeconds)
    {
        std::vector<KeySlot> roots;
        for (int index = 0; index < sampledRootCount; ++index)
        {
            const int root = sampledRoot(index);
            roots.push_back({ root, makeSine(noteFrequency(root), rate, seconds, root, 0.5f),
                              makeSine(noteFrequency(root), rate, seconds, root, 0.8f) });
        }
        keys = keySlotsFromRoots(roots);
        for (int j = 1; j <= 3; ++j)
            hammers.push_back(makeSine(1000.0 * j, rate, 0.1));
        pedalDown = makeSine(55.0, rate, 0.3);
        pedalUp = makeSine(65.0, rate, 0.3);
    }

    void installInto(PianoEngine& engine) const
    {
        engine.keySlots = keys;
        engine.hammerSamples = hammers;
        engine.pedalDownSample = pedalDown;
        engine.pedalUpSample = pedalUp;
        engine.samplesLoaded = true;
    }

    // Shared by all tests of a program: built once.
    static const TestSounds& shared()
    {
        static const TestSounds sounds(2.0);
        return sounds;
    }
};

// A prepared engine with the shared test sounds.
inline std::unique_ptr<PianoEngine> makeEngine(double rate = 48000.0, int maximumBlockSize = 512)
{
    auto engine = std::make_unique<PianoEngine>(nowhere());
    TestSounds::shared().installInto(*engine);
    engine->prepare(rate, maximumBlockSize);
    return engine;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Renders numSamples in blocks of blockSize into fresh buffers.
inline Stereo render(PianoEngine& engine, int numSamples, const EngineParams& params = {}, int blockSize = 512)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    Stereo out;
    for (int done = 0; done < numSamples; done += blockSize)
    {
        const int n = std::min(blockSize, numSamples - done);
        buffer.clear();
        engine.render(buffer, 0, n, params);
        out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
    }
    return out;
}

// NaN when any sample in the range is not finite (support/Levels.h).
inline float peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    return peakOf(x, from, to);
}

inline double rms(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = from; i < std::min(to, x.size()); ++i, ++n)
        sum += double(x[i]) * x[i];
    return n > 0 ? std::sqrt(sum / double(n)) : 0.0;
}

// Params with only the close mic open, no reverb, no noises: the plainest path to the output.
inline EngineParams dryParams()
{
    EngineParams p;
    p.ribbonOn = false;
    p.ambienceOn = false;
    p.reverb = 0.0f;
    p.hammers = 0.0f;
    p.pedal = 0.0f;
    return p;
}

inline int countActive(const PianoEngine& engine)
{
    return engine.activeVoiceCount();
}

} // namespace test
} // namespace tesk
