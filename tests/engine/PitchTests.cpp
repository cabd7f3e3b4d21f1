#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{
using namespace test;

// Fundamental from upward zero crossings (linearly interpolated) between two sample positions.
double measuredFrequency(const std::vector<float>& x, size_t from, size_t to, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from; i + 1 < to; ++i)
    {
        if (x[i] <= 0.0f && x[i + 1] > 0.0f)
        {
            const double t = double(i) + double(x[i]) / double(x[i] - x[i + 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

double cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

struct PitchCase
{
    double engineRate;
    double soundRate;
    int note;
    float tune;
    float bend;
    float driftCents;
};

class RenderedPitch : public testing::TestWithParam<PitchCase>
{
};

TEST_P(RenderedPitch, HeldNoteWithinOneCent)
{
    const auto c = GetParam();
    const TestSounds sounds(1.8, c.soundRate);
    PianoEngine engine(nowhere());
    sounds.installInto(engine);
    engine.hammerSamples.clear();
    engine.prepare(c.engineRate, 512);

    // The reverb's build-up shifts the phase of the sum slowly and the ambience taps swing (a
    // deliberate slight chorus); a zero-crossing count would read either as a pitch error, so
    // both are left out.
    EngineParams p;
    p.reverb = 0.0f;
    p.ambienceOn = false;
    p.tune = c.tune;
    p.voicing.driftCents = c.driftCents;
    engine.setPitchBend(c.bend);
    engine.noteOn(c.note, 0.7f);
    const int length = int(1.3 * c.engineRate);
    const auto out = render(engine, length, p);

    const double expected = noteFrequency(c.note + c.tune + c.bend);
    const double measured = measuredFrequency(out.left, size_t(0.3 * c.engineRate), size_t(length), c.engineRate);
    // With the drift off the pitch must be exact to the measurement's own precision.
    const double tolerance = c.driftCents > 0.0f ? 1.0 : 0.05;
    EXPECT_NEAR(cents(measured, expected), 0.0, tolerance) << measured << " Hz, expected " << expected;
}

INSTANTIATE_TEST_SUITE_P(NotesTunesAndBends, RenderedPitch,
                         testing::Values(PitchCase{ 48000.0, 48000.0, 69, 0.0f, 0.0f, 0.6f },
                                         PitchCase{ 48000.0, 48000.0, 69, 0.0f, 0.0f, 0.0f },
                                         PitchCase{ 48000.0, 48000.0, 60, 0.0f, 0.0f, 0.6f },
                                         PitchCase{ 48000.0, 48000.0, 62, 0.0f, 0.0f, 0.0f }, // root 63, down one
                                         PitchCase{ 48000.0, 48000.0, 76, 0.5f, 0.0f, 0.6f },
                                         PitchCase{ 48000.0, 48000.0, 57, -1.25f, 2.0f, 0.0f },
                                         PitchCase{ 48000.0, 48000.0, 45, 0.0f, -2.0f, 0.6f },
                                         PitchCase{ 44100.0, 48000.0, 69, 0.0f, 1.0f, 0.0f },
                                         PitchCase{ 96000.0, 44100.0, 81, -0.3f, 0.0f, 0.6f }));

TEST(RenderedPitchDrift, WobblesByAtMostTheDriftDepth)
{
    // Deep drift: block-to-block the pitch swings, but never beyond the depth.
    const TestSounds sounds(1.8);
    PianoEngine engine(nowhere());
    sounds.installInto(engine);
    engine.hammerSamples.clear();
    engine.prepare(48000.0, 4800);
    EngineParams p;
    p.reverb = 0.0f;
    p.ambienceOn = false;
    p.voicing.driftCents = 30.0f;
    engine.noteOn(69, 0.7f);
    const auto out = render(engine, 62400, p, 4800);
    double lowest = 1e9, highest = 0.0;
    for (size_t block = 1; block < 13; ++block)
    {
        const double c = cents(measuredFrequency(out.left, block * 4800 + 400, (block + 1) * 4800, 48000.0), 440.0);
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
    }
    EXPECT_LT(highest, 30.5);
    EXPECT_GT(lowest, -30.5);
    EXPECT_GT(highest - lowest, 20.0);
}

} // namespace
} // namespace tesk
