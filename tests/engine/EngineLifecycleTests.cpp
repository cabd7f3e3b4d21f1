/*
 * Tests how the piano engine sizes itself for a sample rate, how it ramps its smoothed controls,
 * and how it renders into host buffers. The tests drive the engine through prepare, noteOn,
 * noteOff, setSustain, render and reset. They read its internals through Inspect, chiefly the
 * smoothers, the mic buses and the output stage. The timing expectations assume level controls
 * ramp over 20 ms and voicing controls over 60 ms, which is 960 and 2880 steps at 48 kHz. Targets
 * come from smoothedTargetsFor, which limits out-of-range values and sends switched-off mics to
 * zero.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{
using namespace test;

// Steps a copy of a smoother takes to reach a new target: its ramp length.
int rampSteps(const juce::SmoothedValue<float>& smoother)
{
    auto copy = smoother;
    // Raising the target by 1 always makes it differ from the current value, so a ramp starts even
    // on a smoother at rest. A smoother with no ramp length jumps straight to the target, and the
    // loop then returns 0.
    copy.setTargetValue(copy.getTargetValue() + 1.0f);
    int steps = 0;
    while (copy.isSmoothing())
    {
        copy.getNextValue();
        ++steps;
    }
    return steps;
}

// The voicing values of a preset ramp over 60 ms; every other control is a level, 20 ms.
bool isVoicing(SmoothedControl control)
{
    return control == smoothedBrightness || control == smoothedWarmth || control == smoothedPresence
           || control == smoothedWidth;
}

// One row of the rate table: the rate passed to prepare, the rate the engine keeps, the expected
// ambience and pre-delay lengths, and the ramp steps for level and voicing controls.
struct RateCase
{
    double requested;
    double used;
    int ambience;
    int preDelay;
    int levelRamp;
    int voicingRamp;
};

class PrepareSizes : public testing::TestWithParam<RateCase>
{
};

TEST_P(PrepareSizes, DelayLinesAndRampsFollowTheRate)
{
    const auto c = GetParam();
    PianoEngine engine(nowhere());
    engine.prepare(c.requested);

    // An exact comparison, so a NaN request must end up stored as exactly 48000.
    EXPECT_EQ(engine.sampleRate, c.used);
    EXPECT_EQ(Inspect::micBuses(engine).ambienceLength(), c.ambience);
    EXPECT_EQ(Inspect::output(engine).preDelayLength(), c.preDelay);

    const auto& smoothers = Inspect::smoothers(engine);
    for (int s = 0; s < numSmoothedControls; ++s)
        EXPECT_EQ(rampSteps(smoothers[SmoothedControl(s)]), isVoicing(SmoothedControl(s)) ? c.voicingRamp : c.levelRamp)
            << "smoother " << s;
}

// Rates of 0, 4000, 8000 and NaN all fall back to 48000, and 8001 is kept. Ramps scale with the
// rate kept: at 44100, 0.02 × 44100 = 882 and 0.06 × 44100 = 2646. At 8001 Hz the table expects
// delay lengths of 1024 and 512, not the 520 that the 48 kHz proportion (3120 / 48000) would give.
INSTANTIATE_TEST_SUITE_P(Rates, PrepareSizes,
                         testing::Values(RateCase{ 0.0, 48000.0, 3120, 1536, 960, 2880 },
                                         RateCase{ 4000.0, 48000.0, 3120, 1536, 960, 2880 },
                                         RateCase{ 8000.0, 48000.0, 3120, 1536, 960, 2880 },
                                         RateCase{ std::nan(""), 48000.0, 3120, 1536, 960, 2880 },
                                         RateCase{ 8001.0, 8001.0, 1024, 512, 160, 480 },
                                         RateCase{ 44100.0, 44100.0, 2866, 1411, 882, 2646 },
                                         RateCase{ 48000.0, 48000.0, 3120, 1536, 960, 2880 },
                                         RateCase{ 96000.0, 96000.0, 6240, 3072, 1920, 5760 }));

// With no prepare, values take their targets at once. For example, −6 dB becomes 10^(−6/20) ≈
// 0.501187, and expression takes its default of 0.92.
TEST(EngineSmoothing, BeforeAnyPrepareEveryValueJumpsToItsTarget)
{
    PianoEngine engine(nowhere());
    EngineParams p;
    p.volumeDb = -6.0f;
    render(engine, 1, p);
    const auto& s = Inspect::smoothers(engine);
    EXPECT_FLOAT_EQ(s.current(smoothedExpression), 0.92f);
    EXPECT_NEAR(s.current(smoothedOutputGain), 0.501187f, 1e-5f);
    EXPECT_FALSE(s[smoothedOutputGain].isSmoothing());
}

TEST(EngineSmoothing, FirstRenderAfterPrepareFadesInFromSilence)
{
    // Prepare starts every level control at 0, so the first sound fades in. Voicing controls start
    // at the EngineVoicing defaults instead.
    auto engine = makeEngine(48000.0);
    const auto& s = Inspect::smoothers(*engine);
    for (int c = 0; c < numSmoothedControls; ++c)
    {
        if (!isVoicing(SmoothedControl(c)))
        {
            EXPECT_EQ(s.current(SmoothedControl(c)), 0.0f) << c;
        }
    }
    const EngineVoicing original;
    EXPECT_EQ(s.current(smoothedBrightness), original.brightness);
    EXPECT_EQ(s.current(smoothedWarmth), original.warmth);
    EXPECT_EQ(s.current(smoothedPresence), original.presence);
    EXPECT_EQ(s.current(smoothedWidth), original.width);

    // A steady note: its output rises with the 20 ms level ramps.
    engine->noteOn(69, 0.8f);
    const auto out = render(*engine, 4800, dryParams());
    EXPECT_NEAR(s.current(smoothedOutputGain), 1.0f, 0.0f);
    // The first 96 samples, a tenth of the 960-step ramp, must peak below 1% of the level reached
    // 40 to 50 ms in.
    EXPECT_LT(peak(out.left, 0, 96), 0.01f * peak(out.left, 1920, 2400));

    // The 480 samples are split into calls of 1 and 479, so the expected midpoint holds only if
    // the ramp position carries over between render calls.
    render(*engine, 1, EngineParams{});
    render(*engine, 479, EngineParams{});
    // Fresh ramps of 960 steps from 0: halfway after 480 samples (pan from 0 to 0.7071).
    EXPECT_NEAR(s.current(smoothedPanLeft), 0.7071f, 1e-4f);
}

TEST(EngineSmoothing, LevelsRampLinearlyOver20Milliseconds)
{
    auto engine = makeEngine(48000.0);
    render(*engine, 480);
    const auto& s = Inspect::smoothers(*engine);
    // 480 of 960 steps is halfway: gain goes from 0 toward 1, reaching 0.5, and expression goes
    // from 0 toward 0.92, reaching 0.46.
    EXPECT_NEAR(s.current(smoothedOutputGain), 0.5f, 1e-5f);
    EXPECT_NEAR(s.current(smoothedExpression), 0.46f, 1e-5f);
    render(*engine, 480);
    // An exact comparison: the linear ramp must land on its target exactly, with no rounding
    // residue.
    EXPECT_EQ(s.current(smoothedOutputGain), 1.0f);
    EXPECT_FALSE(s[smoothedExpression].isSmoothing());
}

TEST(EngineSmoothing, ALaterPrepareKeepsTheLastTargets)
{
    auto engine = makeEngine(48000.0);
    EngineParams p;
    p.volumeDb = -20.0f;
    render(*engine, 2000, p);
    engine->prepare(44100.0, 512);
    const auto& s = Inspect::smoothers(*engine);
    // After 2000 samples the −20 dB ramp has ended at 0.1. The new prepare must keep that value
    // rather than restart the ramp from zero.
    EXPECT_NEAR(s.current(smoothedOutputGain), 0.1f, 1e-6f);
    EXPECT_FALSE(s[smoothedOutputGain].isSmoothing());
}

TEST(EngineSmoothing, RepeatedValuesNeverRestartARamp)
{
    auto engine = makeEngine(48000.0);
    EngineParams p;
    render(*engine, 100, p);
    render(*engine, 100, p); // same targets: the ramp goes on
    const auto& s = Inspect::smoothers(*engine);
    // Two 100-sample calls give 200/960 only if the second call did not restart the ramp.
    EXPECT_NEAR(s.current(smoothedOutputGain), 200.0f / 960.0f, 1e-5f);

    // A move below float precision keeps the ramp; a real move restarts it from where it stands.
    p.expression = std::nextafter(0.92f, 1.0f);
    render(*engine, 100, p);
    // A change of one ulp counts as the same target, so the original ramp runs on: after 300
    // samples, 0.92 × 300 / 960 = 0.2875.
    EXPECT_NEAR(s.current(smoothedExpression), 0.92f * 300.0f / 960.0f, 1e-5f);
    p.expression = 0.5f;
    const float before = s.current(smoothedExpression);
    render(*engine, 96, p);
    // A real move starts a new 960-step ramp from the current value, so 96 samples cover a tenth
    // of the gap.
    EXPECT_NEAR(s.current(smoothedExpression), before + (0.5f - before) * 96.0f / 960.0f, 1e-5f);
}

TEST(EngineSmoothing, SameTargetFollowsFloatPrecision)
{
    // These cases pin the tolerance. One ulp above 1 is the same target, but four epsilons above 1
    // is not. Near zero, denorm_min matches but 1e-30 does not.
    EXPECT_TRUE(isSameTarget(0.5f, 0.5f));
    EXPECT_TRUE(isSameTarget(1.0f, std::nextafter(1.0f, 2.0f)));
    EXPECT_FALSE(isSameTarget(1.0f, 1.0f + 4.0f * std::numeric_limits<float>::epsilon()));
    EXPECT_TRUE(isSameTarget(0.0f, std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(isSameTarget(0.0f, 1e-30f));
}

struct VolumeCase
{
    float db;
    float gain;
};

TEST(EngineSmoothing, VolumeTargets)
{
    // −59.5 dB and anything below it gives a gain of exactly 0, while −59.4 dB gives 10^(−59.4/20)
    // ≈ 0.0010715. A NaN volume also maps to 0.
    for (const auto c : { VolumeCase{ -59.5f, 0.0f }, VolumeCase{ -80.0f, 0.0f }, VolumeCase{ -59.4f, 0.0010715f },
                          VolumeCase{ 0.0f, 1.0f }, VolumeCase{ 6.0f, 1.9952623f }, VolumeCase{ std::nanf(""), 0.0f } })
    {
        EngineParams p;
        p.volumeDb = c.db;
        EXPECT_NEAR(smoothedTargetsFor(p)[smoothedOutputGain], c.gain, 1e-6f) << c.db;
    }
}

TEST(EngineSmoothing, TargetsAreLimitedAndSwitchedMicsHeadForZero)
{
    EngineParams p;
    p.expression = 1.7f;
    p.dynamics = -0.2f;
    p.ribbonOn = false;
    p.closeOn = false;
    p.ambienceOn = false;
    p.pan = -3.0f;
    p.voicing = { 9.0f, 1.0f, -1.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.1f };
    const auto t = smoothedTargetsFor(p);
    // Expression is capped at 1 and dynamics floored at 0. Each switched-off mic targets 0
    // whatever its fader says.
    EXPECT_EQ(t[smoothedExpression], 1.0f);
    EXPECT_EQ(t[smoothedDynamics], 0.0f);
    EXPECT_EQ(t[smoothedRibbon], 0.0f);
    EXPECT_EQ(t[smoothedClose], 0.0f);
    EXPECT_EQ(t[smoothedAmbience], 0.0f);
    // A pan of −3 is limited to hard left, so the left gain is 1 and the right gain is 0.
    EXPECT_EQ(t[smoothedPanLeft], 1.0f);
    EXPECT_EQ(t[smoothedPanRight], 0.0f);
    // Out-of-range voicing values are limited too; for example, a brightness of 9 is cut to 3.
    EXPECT_EQ(t[smoothedBrightness], 3.0f);
    EXPECT_EQ(t[smoothedWarmth], 0.0f);
    EXPECT_EQ(t[smoothedPresence], 1.2f);
    EXPECT_EQ(t[smoothedWidth], 0.3f);

    EngineParams centre;
    // Centre pan gives both sides √0.5, which keeps the summed power constant.
    EXPECT_NEAR(smoothedTargetsFor(centre)[smoothedPanLeft], 0.70710678f, 1e-7f);
    EXPECT_NEAR(smoothedTargetsFor(centre)[smoothedPanRight], 0.70710678f, 1e-7f);
}

TEST(EngineSmoothing, EachMicLevelFollowsItsOwnFaderAndSwitch)
{
    struct Case
    {
        MicId mic;
        // Member pointers let one loop check each mic's fader and switch.
        float EngineParams::*level;
        bool EngineParams::*on;
        SmoothedControl control;
    };
    const Case cases[] = { { MicId::ribbon, &EngineParams::ribbon, &EngineParams::ribbonOn, smoothedRibbon },
                           { MicId::close, &EngineParams::close, &EngineParams::closeOn, smoothedClose },
                           { MicId::ambience, &EngineParams::ambience, &EngineParams::ambienceOn, smoothedAmbience } };
    // Ties the table to numMics, so adding a mic without a row here fails to compile.
    static_assert(std::size(cases) == numMics);

    const auto defaults = smoothedTargetsFor(EngineParams{});
    for (const auto& c : cases)
    {
        EXPECT_EQ(smoothedMicLevel(c.mic), c.control);
        EngineParams moved;
        moved.*(c.level) = 0.3f;
        moved.*(c.on) = true;
        EngineParams off = moved;
        off.*(c.on) = false;
        const auto movedTargets = smoothedTargetsFor(moved);
        const auto offTargets = smoothedTargetsFor(off);
        EXPECT_EQ(movedTargets[c.control], 0.3f);
        EXPECT_EQ(offTargets[c.control], 0.0f);
        // Every other control keeps its target.
        for (size_t other = 0; other < defaults.size(); ++other)
        {
            // The mic's own control is skipped, because it is the one expected to change.
            if (other == size_t(c.control))
                continue;
            EXPECT_EQ(movedTargets[other], defaults[other]) << "mic " << indexOf(c.mic) << " control " << other;
            EXPECT_EQ(offTargets[other], defaults[other]) << "mic " << indexOf(c.mic) << " control " << other;
        }
    }
}

TEST(EngineSmoothing, RibbonSwitchFadesOverTwentyMilliseconds)
{
    auto engine = makeEngine(48000.0);
    render(*engine, 2000);
    EngineParams p;
    p.ribbonOn = false;
    render(*engine, 480, p);
    const auto& s = Inspect::smoothers(*engine);
    // The ribbon reaches its default level after 2000 samples, and switching it off ramps it
    // toward 0 over 960 steps. Halfway is 0.41, which puts the default ribbon level at 0.82.
    EXPECT_NEAR(s.current(smoothedRibbon), 0.41f, 1e-4f);
    render(*engine, 480, p);
    EXPECT_EQ(s.current(smoothedRibbon), 0.0f);
}

TEST(EngineRender, ZeroSamplesChangeNothing)
{
    auto engine = makeEngine();
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    EngineParams p;
    p.voicing.brightness = 2.0f;
    // Both a zero and a negative sample count must return before anything is written or any
    // parameter is taken in.
    engine->render(buffer, 0, 0, p);
    engine->render(buffer, 0, -5, p);
    EXPECT_TRUE(buffer.hasBeenCleared());
    EXPECT_EQ(engine->voicing.brightness, 1.0f);
    // The target is still the 0 set at prepare, which shows the params were never applied.
    EXPECT_EQ(Inspect::smoothers(*engine)[smoothedOutputGain].getTargetValue(), 0.0f);
}

TEST(EngineRender, WritesTwoChannelsOverwritingAndMarksNotClear)
{
    auto engine = makeEngine();
    render(*engine, 2000);
    engine->noteOn(60, 0.9f);

    for (const int channels : { 1, 2, 4 })
    {
        juce::AudioBuffer<float> buffer(channels, 600);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 7.0f, 600);
        engine->render(buffer, 100, 400, EngineParams{});

        EXPECT_FALSE(buffer.hasBeenCleared());
        for (int c = 0; c < channels; ++c)
        {
            const float* x = buffer.getReadPointer(c);
            EXPECT_EQ(x[99], 7.0f) << channels << " " << c;
            EXPECT_EQ(x[500], 7.0f) << channels << " " << c;
            // Only the first two channels are written; channels 2 and 3 of a four-channel buffer
            // keep their fill.
            const bool written = c < 2;
            const float p = peakOf(x + 100, 400);
            if (written)
                EXPECT_TRUE(p > 0.001f && p < 0.96f) << channels << " " << c << " " << p;
            else
                EXPECT_EQ(p, 7.0f) << channels << " " << c;
        }
    }
}

TEST(EngineRender, OneChannelGetsTheLeftOutput)
{
    // The two engines get identical notes and params, so any difference comes from the buffer's
    // channel count alone.
    auto a = makeEngine();
    auto b = makeEngine();
    EngineParams p;
    p.pan = -0.5f;
    for (auto* e : { a.get(), b.get() })
        e->noteOn(64, 0.7f);

    juce::AudioBuffer<float> mono(1, 512), stereo(2, 512);
    for (int block = 0; block < 20; ++block)
    {
        a->render(mono, 0, 512, p);
        b->render(stereo, 0, 512, p);
        // The mono channel must equal the stereo left channel sample for sample, panned gain
        // included, rather than a mix of both sides.
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(mono.getSample(0, i), stereo.getSample(0, i));
    }
}

TEST(EngineRender, VolumeAtTheSilenceFloorGivesExactSilence)
{
    auto engine = makeEngine();
    EngineParams p;
    p.volumeDb = -59.5f;
    engine->noteOn(60, 1.0f);
    // The gain target is exactly 0 and the ramp starts from 0, so every sample stays exactly zero
    // despite the note.
    const auto out = render(*engine, 9600, p);
    EXPECT_EQ(peak(out.left), 0.0f);
    EXPECT_EQ(peak(out.right), 0.0f);
}

TEST(EngineRender, ResetSilencesVoicesAndTailsButKeepsPedals)
{
    auto engine = makeEngine();
    engine->setSustain(true, 1.0f);
    engine->noteOn(60, 1.0f);
    render(*engine, 4800);
    // Reset clears voices, key states and tails, so the render that follows must be pure silence.
    engine->reset();
    EXPECT_EQ(engine->activeVoiceCount(), 0);
    EXPECT_EQ(engine->keyStates[60].load(), 0);
    const auto out = render(*engine, 4800);
    EXPECT_EQ(peak(out.left), 0.0f);

    engine->noteOn(62, 1.0f);
    engine->noteOff(62);
    // The reset kept the sustain pedal down, so the new note's release is held. The note takes the
    // first voice slot.
    EXPECT_TRUE(Inspect::voices(*engine)[0].isSustained()); // the pedal is still down
    EXPECT_FALSE(Inspect::voices(*engine)[0].isReleasing());
}

TEST(EngineRender, LongCallsAreRenderedInPiecesWithTheSameResult)
{
    // One engine's send buffer holds the whole call, the other's a quarter of it.
    auto whole = makeEngine(48000.0, 20000);
    // A maximum block size of 64 leaves a send buffer smaller than the 20000-sample call, so this
    // engine must render the call in pieces.
    auto pieces = makeEngine(48000.0, 64);
    ASSERT_GE(Inspect::output(*whole).sendCapacity(), 20000);
    ASSERT_LT(Inspect::output(*pieces).sendCapacity(), 5000);

    juce::AudioBuffer<float> a(2, 20000), b(2, 20000);
    for (auto* e : { whole.get(), pieces.get() })
    {
        e->noteOn(48, 0.9f);
        e->noteOn(67, 0.5f);
        e->setSustain(true, 1.0f);
    }
    EngineParams p;
    p.pan = 0.3f;
    whole->render(a, 0, 20000, p);
    pieces->render(b, 0, 20000, p);
    // The volume change starts a ramp that spans several pieces, and the pieced output must still
    // match the whole-call output bit for bit.
    p.volumeDb = -3.0f; // a gain ramp across the pieces
    whole->render(a, 0, 20000, p);
    pieces->render(b, 0, 20000, p);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ(a.getSample(c, i), b.getSample(c, i)) << c << " " << i;
}

} // namespace
} // namespace tesk
