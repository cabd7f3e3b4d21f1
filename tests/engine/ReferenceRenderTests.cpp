// The engine's output for a dense, busy passage, compared with a stored render. Any change to how
// the engine computes its sound (loop order, data layout, arithmetic width) must reproduce that
// render to within 1e-5 per sample (-100 dBFS).
//
// The stored render is refreshed, only when the sound is meant to change, with
//   tesk-tests-engine --gtest_also_run_disabled_tests --gtest_filter='*WriteReferenceRender*'

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace tesk
{
namespace
{
using namespace test;

constexpr double referenceRate = 48000.0;
constexpr int referenceSeconds = 3;
constexpr int referenceLength = referenceSeconds * static_cast<int>(referenceRate);
constexpr float equivalenceTolerance = 1.0e-5f;

juce::File referenceFile()
{
    return juce::File(TESK_TEST_FIXTURES).getChildFile("reference_passage.f32");
}

// A decaying tone with a few partials: richer than a sine, so interpolation errors would show.
std::shared_ptr<SampleBuffer> makeTone(int root, int partials, double sampleRate, double seconds, float gain)
{
    auto buffer = makeEmptyBuffer(static_cast<int>(sampleRate * seconds), sampleRate, root, gain);
    const double f = noteFrequency(root);
    for (size_t i = 0; i < buffer->left.size(); ++i)
    {
        const double t = double(i) / sampleRate;
        double x = 0.0;
        for (int p = 1; p <= partials; ++p)
            x += std::sin(2.0 * pi * f * p * t + 0.3 * p) / p;
        x *= std::exp(-t / 1.5) * 15000.0;
        buffer->left[i] = static_cast<int16_t>(std::lround(x));
        buffer->right[i] = static_cast<int16_t>(std::lround(0.8 * x));
    }
    return buffer;
}

// Sounds of their own, fixed here so that the stored render depends only on the engine: the soft
// and hard layers differ in tone and stored gain, and every other root is recorded at 44.1 kHz.
struct ReferenceSounds
{
    std::array<KeySlot, 128> keys;
    std::vector<std::shared_ptr<SampleBuffer>> hammers;
    std::shared_ptr<SampleBuffer> pedalDown, pedalUp;

    ReferenceSounds()
    {
        std::vector<KeySlot> roots;
        for (int index = 0; index < sampledRootCount; ++index)
        {
            const int root = sampledRoot(index);
            const double rate = index % 2 == 0 ? 48000.0 : 44100.0;
            roots.push_back({ root, makeTone(root, 2, rate, 1.6, 0.9f / 32767.0f),
                              makeTone(root, 5, rate, 1.6, 1.1f / 32767.0f) });
        }
        keys = keySlotsFromRoots(roots);
        for (int j = 0; j < 3; ++j)
            hammers.push_back(makeTone(96 + j, 3, 48000.0, 0.07, 1.0f / 32767.0f));
        pedalDown = makeTone(33, 2, 48000.0, 0.3, 1.0f / 32767.0f);
        pedalUp = makeTone(36, 2, 44100.0, 0.3, 1.0f / 32767.0f);
    }
};

// The factory voicings and settings, copied so that the stored render does not move with them.
std::vector<EngineParams> referencePresets()
{
    struct Row
    {
        float expression, dynamics, character, ribbon;
        bool ribbonOn;
        float close;
        bool closeOn;
        float ambience;
        bool ambienceOn;
        float reverb, tightness, hammers, pedal;
        EngineVoicing voicing;
    };
    // clang-format off
    const Row rows[]{
        { 0.92f, 0.54f, 0.56f, 0.82f, true, 0.64f, true,  0.46f, true,  0.46f, 0.52f, 0.38f, 0.44f, { 1.0f,  1.0f,  0.45f, 0.25f, 0.08f, 0.6f, 0.0f,   1.15f } },
        { 0.9f,  0.24f, 0.78f, 0.96f, true, 0.22f, true,  0.3f,  true,  0.48f, 0.28f, 0.62f, 0.58f, { 0.38f, 0.85f, 1.15f, 0.0f,  0.15f, 0.8f, 0.004f, 0.95f } },
        { 0.95f, 0.82f, 0.68f, 0.45f, true, 0.92f, true,  0.88f, true,  0.72f, 0.68f, 0.32f, 0.52f, { 1.95f, 1.3f,  0.15f, 0.95f, 0.02f, 1.4f, 0.0f,   1.7f  } },
        { 0.89f, 0.44f, 0.64f, 0.9f,  true, 0.52f, true,  0.48f, true,  0.36f, 0.34f, 0.56f, 0.5f,  { 0.72f, 0.65f, 0.85f, 0.18f, 0.38f, 5.8f, 0.002f, 0.85f } },
        { 0.96f, 0.88f, 0.42f, 0.55f, true, 0.96f, true,  0.54f, true,  0.42f, 0.86f, 0.26f, 0.36f, { 2.35f, 1.2f,  0.3f,  0.75f, 0.05f, 0.3f, 0.0f,   1.45f } },
        { 0.92f, 0.32f, 0.5f,  0.94f, true, 0.6f,  true,  0.0f,  false, 0.14f, 0.55f, 0.94f, 0.88f, { 0.52f, 0.48f, 0.7f,  0.1f,  0.12f, 0.5f, 0.0f,   0.9f  } },
        { 0.94f, 0.6f,  0.92f, 0.62f, true, 0.65f, true,  0.96f, true,  0.92f, 0.38f, 0.28f, 0.68f, { 1.15f, 1.55f, 0.5f,  0.65f, 0.06f, 2.2f, 0.006f, 1.85f } },
        { 0.9f,  0.35f, 0.72f, 0.98f, true, 0.0f,  false, 0.35f, true,  0.28f, 0.4f,  0.46f, 0.44f, { 0.48f, 0.72f, 0.95f, 0.0f,  0.88f, 8.2f, 0.003f, 0.55f } },
        { 0.93f, 0.52f, 0.86f, 0.78f, true, 0.48f, true,  0.92f, true,  0.8f,  0.08f, 0.12f, 0.64f, { 0.82f, 1.45f, 0.6f,  0.55f, 0.1f,  3.2f, 0.075f, 1.75f } },
        { 0.95f, 0.66f, 0.22f, 0.86f, true, 0.84f, true,  0.0f,  false, 0.04f, 0.76f, 0.44f, 0.4f,  { 1.3f,  0.88f, 0.4f,  0.35f, 0.04f, 0.2f, 0.0f,   1.0f  } },
    };
    // clang-format on
    std::vector<EngineParams> presets;
    for (const auto& row : rows)
    {
        EngineParams p;
        p.expression = row.expression;
        p.dynamics = row.dynamics;
        p.character = row.character;
        p.ribbon = row.ribbon;
        p.ribbonOn = row.ribbonOn;
        p.close = row.close;
        p.closeOn = row.closeOn;
        p.ambience = row.ambience;
        p.ambienceOn = row.ambienceOn;
        p.reverb = row.reverb;
        p.tightness = row.tightness;
        p.hammers = row.hammers;
        p.pedal = row.pedal;
        p.voicing = row.voicing;
        presets.push_back(p);
    }
    return presets;
}

// A deterministic passage: every preset in turn with tune, pan and volume moves; bursts of
// chords under the sustain pedal that steal voices, re-struck keys, runs, sostenuto, soft pedal,
// half-pedalling and pitch bends; render calls from 1 to 5000 samples, cut at every event.
std::vector<float> renderReferencePassage(int& busiest)
{
    static const ReferenceSounds sounds;
    PianoEngine engine(nowhere());
    engine.keySlots = sounds.keys;
    engine.hammerSamples = sounds.hammers;
    engine.pedalDownSample = sounds.pedalDown;
    engine.pedalUpSample = sounds.pedalUp;
    engine.samplesLoaded = true;
    engine.prepare(referenceRate, 512);

    uint32_t seed = 2024;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const auto unit = [&next] { return float(next()) / float(1u << 24); };

    const auto presets = referencePresets();
    const int presetLength = referenceLength / static_cast<int>(presets.size());
    constexpr int callSizes[]{ 1, 17, 64, 100, 255, 256, 257, 300, 512, 700, 1024, 5000 };

    std::vector<float> out;
    out.reserve(static_cast<size_t>(referenceLength) * 2);
    juce::AudioBuffer<float> buffer(2, 5000);
    int done = 0;
    int step = 0;
    while (done < referenceLength)
    {
        const size_t presetIndex = std::min(presets.size() - 1, static_cast<size_t>(done / presetLength));
        EngineParams params = presets[presetIndex];
        params.tune = 0.3f * std::sin(float(done) * 1.0e-4f);
        params.pan = 0.5f * std::sin(float(done) * 3.0e-5f);
        params.volumeDb = -6.0f + 6.0f * std::sin(float(done) * 2.0e-5f);

        // Events before this call.
        const int beat = step % 24;
        if (beat == 0)
            engine.setSustain(true, 0.5f + 0.5f * unit());
        if (beat == 0 || beat == 3)
        {
            const int root = 30 + static_cast<int>(next() % 40);
            for (const int interval : { 0, 4, 7, 12, 16, 19, 24 })
                engine.noteOn(root + interval, 0.2f + 0.8f * unit());
        }
        if (beat == 7)
            engine.setSostenuto(true);
        if (beat == 9)
            engine.setSoftPedal(true);
        if (beat == 13)
            engine.setSustain(false, 0.0f);
        if (beat == 15)
            engine.setSoftPedal(false);
        if (beat == 18)
            engine.setSostenuto(false);
        if (beat == 21 && step % 96 == 21)
            engine.allNotesOff();
        const int melody = 55 + static_cast<int>(next() % 36);
        engine.noteOn(melody, 0.1f + 0.9f * unit());
        if (next() % 3 == 0)
            engine.noteOff(melody);
        if (next() % 4 == 0)
            engine.noteOn(melody, 0.7f); // re-struck before its release
        if (next() % 5 == 0)
            engine.noteOff(55 + static_cast<int>(next() % 36));
        if (next() % 6 == 0)
            engine.setPitchBend(4.0f * (unit() - 0.5f));
        ++step;

        const int size = std::min(callSizes[next() % std::size(callSizes)], referenceLength - done);
        engine.render(buffer, 0, size, params);
        for (int i = 0; i < size; ++i)
        {
            out.push_back(buffer.getSample(0, i));
            out.push_back(buffer.getSample(1, i));
        }
        done += size;
        busiest = std::max(busiest, engine.activeVoiceCount());
    }
    return out;
}

TEST(ReferenceRender, MatchesTheStoredRenderWithinMinus100Decibels)
{
    juce::MemoryBlock stored;
    ASSERT_TRUE(referenceFile().loadFileAsData(stored)) << referenceFile().getFullPathName();
    ASSERT_EQ(stored.getSize(), size_t(referenceLength) * 2 * sizeof(float));

    int busiest = 0;
    const auto rendered = renderReferencePassage(busiest);
    ASSERT_EQ(rendered.size(), size_t(referenceLength) * 2);
    EXPECT_EQ(busiest, defaultPolyphony); // voices were stolen

    juce::MemoryInputStream in(stored, false);
    float worst = 0.0f;
    size_t worstAt = 0;
    double storedEnergy = 0.0;
    for (size_t i = 0; i < rendered.size(); ++i)
    {
        const float expected = in.readFloat();
        storedEnergy += double(expected) * expected;
        const float difference = std::abs(rendered[i] - expected);
        if (!(difference <= worst)) // a NaN is the worst of all
        {
            worst = difference;
            worstAt = i;
        }
    }
    // The passage must really sound, or the comparison proves nothing.
    EXPECT_GT(std::sqrt(storedEnergy / double(rendered.size())), 0.01);
    EXPECT_LE(worst, equivalenceTolerance) << "frame " << worstAt / 2 << ", channel " << worstAt % 2;
    RecordProperty("maxDifference", juce::String(worst, 10).toStdString());
    std::cout << "largest difference from the stored render: " << worst << "\n";
}

// Not a test: rewrites the stored render from the engine as it is.
TEST(ReferenceRender, DISABLED_WriteReferenceRender)
{
    int busiest = 0;
    const auto rendered = renderReferencePassage(busiest);
    const auto file = referenceFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.deleteFile());
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    for (const float x : rendered)
        out.writeFloat(x); // little-endian
    out.flush();
    ASSERT_TRUE(out.getStatus().wasOk());
}

} // namespace
} // namespace tesk
