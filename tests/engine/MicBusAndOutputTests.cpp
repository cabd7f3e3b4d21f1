#include "EngineTestSupport.h"

#include "common/ExactlyEqual.h"
#include "engine/OnePole.h"
#include "engine/SampleClock.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <map>

namespace tesk
{
namespace
{
using namespace test;

constexpr int n = 4096;

// Constant per-sample controls.
struct Controls
{
    std::map<std::string, std::vector<float>> values;

    const float* operator()(const std::string& name, float value)
    {
        auto& v = values[name];
        v.assign(n, value);
        return v.data();
    }
};

struct MicSettings
{
    float expression = 1.0f, character = 0.0f, brightness = 1.0f, warmth = 0.0f, presence = 0.0f, width = 1.0f;
    PerMic<float> levels; // all mics off
};

struct MicRun
{
    std::vector<float> mixL = std::vector<float>(n), mixR = std::vector<float>(n), hiL = std::vector<float>(n),
                       hiR = std::vector<float>(n);
};

MicRun runMics(MicBuses& buses, const MicSettings& s, const std::vector<float>& vl, const std::vector<float>& vr,
               const std::vector<float>& nl, const std::vector<float>& nr)
{
    Controls c;
    MicControls controls{};
    controls.expression = c("e", s.expression);
    controls.character = c("c", s.character);
    for (const auto mic : allMics)
        controls.levels[mic] = c("level" + std::to_string(indexOf(mic)), s.levels[mic]);
    controls.brightness = c("b", s.brightness);
    controls.warmth = c("w", s.warmth);
    controls.presence = c("p", s.presence);
    controls.width = c("wd", s.width);
    MicRun run;
    buses.process(n, 0, { vl.data(), vr.data() }, { nl.data(), nr.data() }, controls, { run.mixL.data(), run.mixR.data() },
                  { run.hiL.data(), run.hiR.data() });
    return run;
}

std::vector<float> sine(double frequency, float amplitude = 0.5f)
{
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = amplitude * float(std::sin(2.0 * pi * frequency * i / 48000.0));
    return x;
}

const std::vector<float> silence(n, 0.0f);

// The filters look a coefficient up once for a stretch only when the control holds one value all
// through it: a single different sample anywhere, in the groups of four or in the last few, or
// a value that is not a number, must send them back to sample-by-sample lookups.
TEST(ControlStretch, HoldsOneValueOnlyWhenEverySampleIsTheSame)
{
    struct Case
    {
        const char* what;
        size_t length;
        size_t changedAt; // == length: nothing changed
        float changedTo;
        bool holds;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto c : { Case{ "steady block", 256, 256, 0.0f, true }, Case{ "steady ragged", 7, 7, 0.0f, true },
                          Case{ "one sample", 1, 1, 0.0f, true }, Case{ "first group", 256, 2, 0.51f, false },
                          Case{ "last group", 256, 255, 0.51f, false }, Case{ "ragged tail", 7, 6, 0.51f, false },
                          Case{ "negative zero", 8, 3, -0.0f, true }, Case{ "not a number", 8, 5, nan, false },
                          Case{ "not a number first", 8, 0, nan, false }, Case{ "empty", 0, 0, 0.0f, false } })
    {
        std::vector<float> values(std::max<size_t>(c.length, 1), 0.0f);
        if (c.changedAt < c.length)
            values[c.changedAt] = c.changedTo;
        EXPECT_EQ(holdsOneValue(values.data(), c.length), c.holds) << c.what;
    }
}

TEST(MicBuses, RibbonCutoff)
{
    struct Case
    {
        float character, brightness, hz;
    };
    for (const auto c : { Case{ 0.56f, 1.0f, 1586.0f }, Case{ 1.0f, 0.38f, 650.0f }, Case{ 0.42f, 2.35f, 3940.95f },
                          Case{ 0.0f, 3.0f, 4200.0f }, Case{ 0.0f, 1.0f, 1950.0f } })
        EXPECT_NEAR(MicBuses::ribbonCutoffHz(c.character, c.brightness), c.hz, 0.01f) << c.character;
}

TEST(MicBuses, LevelCompensation)
{
    const auto levels = [](float ribbon, float close, float ambience)
    {
        PerMic<float> l;
        l[MicId::ribbon] = ribbon;
        l[MicId::close] = close;
        l[MicId::ambience] = ambience;
        return l;
    };
    EXPECT_NEAR(MicBuses::levelCompensation(levels(0.82f, 0.64f, 0.46f)), 0.7234f, 1e-4f);
    EXPECT_NEAR(MicBuses::levelCompensation(levels(1.0f, 1.0f, 1.0f)), 1.0f / 2.16f, 1e-6f);
    for (const float level : { 0.1f, 0.5f, 1.0f })
    {
        EXPECT_EQ(MicBuses::levelCompensation(levels(level, 0.0f, 0.0f)), 1.0f);
        EXPECT_EQ(MicBuses::levelCompensation(levels(0.0f, 0.0f, level)), 1.0f);
    }
    EXPECT_EQ(MicBuses::levelCompensation(levels(0.7f, 0.68f, 0.0f)), 1.0f); // sum up to 1/0.72 is not scaled
}

TEST(MicBuses, AmbienceTapsSwingWithTheLfo)
{
    const int length = MicBuses::ambienceLengthFor(48000.0);
    int minL = 1 << 20, maxL = 0, minR = 1 << 20, maxR = 0;
    for (int step = 0; step <= 3600; ++step)
    {
        const double phase = 2.0 * pi * step / 3600.0;
        const int dl = MicBuses::tapDelay(48000.0, 0.014, std::sin(phase), length);
        const int dr = MicBuses::tapDelay(48000.0, 0.024, std::cos(phase), length);
        minL = std::min(minL, dl);
        maxL = std::max(maxL, dl);
        minR = std::min(minR, dr);
        maxR = std::max(maxR, dr);
    }
    EXPECT_EQ(minL, 585);
    EXPECT_EQ(maxL, 758);
    EXPECT_EQ(minR, 1065);
    EXPECT_EQ(maxR, 1238);
    // Left follows the sine, right the cosine.
    EXPECT_EQ(MicBuses::tapDelay(48000.0, 0.014, std::sin(pi / 2), length), 758);
    EXPECT_EQ(MicBuses::tapDelay(48000.0, 0.024, std::cos(0.0), length), 1238);
    // Limits: never under one sample, never beyond the line.
    EXPECT_EQ(MicBuses::tapDelay(10.0, 0.014, 0.0, length), 1);
    EXPECT_EQ(MicBuses::tapDelay(1e6, 0.024, 1.0, 1024), 1022);
}

// The ambience reads its taps' delays only now and then; every sample must still read exactly
// where taking the LFO's sine and cosine at that sample puts it. A ramp fed to one side shows,
// sample by sample, how far back that side's tap read. Runs a whole LFO cycle at several rates.
TEST(MicBuses, AmbienceTapsReadWhereTheLfoPutsThemEverySample)
{
    struct Side
    {
        bool left;
        double baseSeconds;
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto side : { Side{ true, 0.014 }, Side{ false, 0.024 } })
        for (const int64_t start : { int64_t{ 0 }, int64_t{ 987654321 } })
        {
            MicBuses buses;
            buses.prepare(rate);
            const int length = buses.ambienceLength();
            const int total = static_cast<int>(rate * 2.3); // one cycle at 0.45 Hz and a little more
            const auto frames = static_cast<size_t>(total);
            std::vector<float> ramp(frames), zeros(frames, 0.0f), mixL(frames), mixR(frames), presenceL(frames),
                presenceR(frames);
            for (size_t i = 0; i < ramp.size(); ++i)
                ramp[i] = float(i + 1);

            constexpr int block = 512;
            Controls c;
            MicControls controls{};
            controls.expression = c("e", 1.0f);
            controls.character = c("c", 0.0f);
            for (const auto mic : allMics)
                controls.levels[mic] = c("level" + std::to_string(indexOf(mic)), mic == MicId::ambience ? 1.0f : 0.0f);
            controls.brightness = c("b", 1.0f);
            controls.warmth = c("w", 0.0f);
            controls.presence = c("p", 0.0f);
            controls.width = c("wd", 1.0f);
            const auto& voicesL = side.left ? ramp : zeros;
            const auto& voicesR = side.left ? zeros : ramp;
            for (int done = 0; done < total; done += block)
            {
                const int count = std::min(block, total - done);
                const auto at = size_t(done);
                buses.process(count, start + done, { voicesL.data() + at, voicesR.data() + at }, { zeros.data() + at, zeros.data() + at },
                              controls, { mixL.data() + at, mixR.data() + at },
                              { presenceL.data() + at, presenceR.data() + at });
            }

            const auto& heard = side.left ? mixL : mixR;
            int mismatches = 0;
            for (int i = 0; i < total; ++i)
            {
                // The phase is the sample position's, one sample on.
                const double phase = phaseAt(start + i + 1, 0.45, rate);
                const double lfo = side.left ? std::sin(phase) : std::cos(phase);
                const int delay = MicBuses::tapDelay(rate, side.baseSeconds, lfo, length);
                const double expected = i >= delay ? double(i - delay + 1) : 0.0;
                // The other side's cross-fed tap cancels in the mid and side but for rounding.
                if (std::abs(double(heard[size_t(i)]) - expected) > 0.25)
                    ++mismatches;
            }
            EXPECT_EQ(mismatches, 0) << rate << (side.left ? " left" : " right") << " from " << start;
        }
}

TEST(MicBuses, AmbienceSideGainFollowsWidthAndCharacter)
{
    struct Case
    {
        float width, character, side;
    };
    for (const auto c : { Case{ 2.0f, 1.0f, 2.25f }, Case{ 0.3f, 0.0f, 0.3f }, Case{ 1.15f, 0.56f, 1.29f } })
    {
        MicBuses buses;
        buses.prepare(48000.0);
        MicSettings s;
        s.levels[MicId::ambience] = 1.0f;
        s.width = c.width;
        s.character = c.character;
        std::vector<float> impulse(n, 0.0f);
        impulse[0] = 1.0f;
        const auto run = runMics(buses, s, impulse, silence, silence, silence);
        // The left tap meets the impulse while the right tap still reads silence.
        const auto at = size_t(std::max_element(run.mixL.begin(), run.mixL.end()) - run.mixL.begin());
        EXPECT_GT(at, 584u);
        EXPECT_LT(at, 759u);
        EXPECT_NEAR(run.mixL[at], 0.5f + 0.5f * c.side, 1e-5f) << c.width;
        EXPECT_NEAR(run.mixR[at], 0.5f - 0.5f * c.side, 1e-5f) << c.width;
        EXPECT_EQ(run.mixL[at - 1], 0.0f);
    }
}

TEST(MicBuses, MonoInputGivesAStereoAmbience)
{
    MicBuses buses;
    buses.prepare(48000.0);
    MicSettings s;
    s.levels[MicId::ambience] = 1.0f;
    const auto x = sine(300.0);
    const auto run = runMics(buses, s, x, x, silence, silence);
    EXPECT_GT(largestDifference(run.mixL, run.mixR, 1300), 0.05f);
}

TEST(MicBuses, WithAllMicsOffOnlyTheNoisesRemainScaledByExpression)
{
    MicBuses buses;
    buses.prepare(48000.0);
    MicSettings s;
    s.expression = 0.5f;
    const auto x = sine(440.0);
    const auto noise = sine(1000.0, 0.2f);
    const auto run = runMics(buses, s, x, x, noise, silence);
    for (size_t i = 0; i < size_t(n); ++i)
    {
        ASSERT_EQ(run.mixL[i], 0.5f * noise[i]);
        ASSERT_EQ(run.mixR[i], 0.0f);
    }
}

TEST(MicBuses, CloseMicAddsThePresenceBand)
{
    // A constant input passes the close mic unchanged (no band above 2.4 kHz); a 10 kHz tone gains
    // about 0.65 x presence.
    struct Case
    {
        double hz;
        float presence;
        float gain;
    };
    // Close mic response at f: 1 + 0.65 P (1 - H), H the 2400 Hz one-pole.
    const auto closeGain = [](double hz, double presence) {
        const double a = 1.0 - std::exp(-2.0 * pi * 2400.0 / 48000.0);
        const auto z1 = std::polar(1.0, -2.0 * pi * hz / 48000.0);
        const auto lowPass = a / (1.0 - (1.0 - a) * z1);
        return float(std::abs(1.0 + 0.65 * presence * (1.0 - lowPass)));
    };
    for (const auto c : { Case{ 0.0, 1.2f, 1.0f }, Case{ 10000.0, 1.0f, closeGain(10000.0, 1.0) },
                          Case{ 5000.0, 1.2f, closeGain(5000.0, 1.2) }, Case{ 10000.0, 0.0f, 1.0f } })
    {
        MicBuses buses;
        buses.prepare(48000.0);
        MicSettings s;
        s.levels[MicId::close] = 1.0f;
        s.presence = c.presence;
        const auto x = exactlyEqual(c.hz, 0.0) ? std::vector<float>(n, 0.5f) : sine(c.hz);
        const auto run = runMics(buses, s, x, x, silence, silence);
        EXPECT_NEAR(peak(run.mixL, 2048) / peak(x, 2048), c.gain, 0.01f) << c.hz << " " << c.presence;
    }
}

TEST(MicBuses, RibbonIsDarkAndWarm)
{
    // Low tones pass the ribbon with the warm band added (1 + 0.55 x warmth at DC); high tones
    // are cut.
    MicBuses dc;
    dc.prepare(48000.0);
    MicSettings s;
    s.levels[MicId::ribbon] = 1.0f;
    s.warmth = 1.5f;
    const auto run = runMics(dc, s, std::vector<float>(n, 0.5f), std::vector<float>(n, 0.5f), silence, silence);
    EXPECT_NEAR(run.mixL.back(), 0.5f * (1.0f + 0.55f * 1.5f), 0.01f);

    MicBuses bright;
    bright.prepare(48000.0);
    s.warmth = 0.0f;
    const auto high = runMics(bright, s, sine(8000.0), sine(8000.0), silence, silence);
    EXPECT_LT(peak(high.mixL, 2048), 0.5f * 0.25f); // 8 kHz through a 1950 Hz one-pole
}

TEST(MicBuses, TheMixIsEveryMicAtItsLevel)
{
    // Levels summing to less than 1/0.72 are not compensated, so the mix of all the mics is the
    // sum of the mixes of each mic alone: none is left out or counted twice.
    const auto left = sine(300.0);
    const auto right = sine(3100.0, 0.3f);
    MicSettings all;
    all.warmth = 0.8f;
    all.presence = 1.0f;
    all.character = 0.4f;
    // Each mic at its own level, together 1.2.
    constexpr float levelSteps = float(numMics * (numMics + 1) / 2);
    for (const auto mic : allMics)
        all.levels[mic] = 1.2f * float(indexOf(mic) + 1) / levelSteps;

    MicBuses together;
    together.prepare(48000.0);
    const auto mixed = runMics(together, all, left, right, silence, silence);

    std::vector<double> sumL(n, 0.0), sumR(n, 0.0);
    for (const auto mic : allMics)
    {
        auto alone = all;
        alone.levels = {};
        alone.levels[mic] = all.levels[mic];
        MicBuses buses;
        buses.prepare(48000.0);
        const auto run = runMics(buses, alone, left, right, silence, silence);
        EXPECT_GT(peak(run.mixL, 2048), 0.01f) << "mic " << indexOf(mic);
        for (size_t i = 0; i < size_t(n); ++i)
        {
            sumL[i] += run.mixL[i];
            sumR[i] += run.mixR[i];
        }
    }
    for (size_t i = 0; i < size_t(n); ++i)
    {
        ASSERT_NEAR(mixed.mixL[i], sumL[i], 1e-5) << i;
        ASSERT_NEAR(mixed.mixR[i], sumR[i], 1e-5) << i;
    }
}

TEST(OutputStage, RoomSettings)
{
    struct Case
    {
        float reverb, character, presence, width;
        float room, damping, roomWidth;
    };
    for (const auto c : { Case{ 0.46f, 0.56f, 0.25f, 1.15f, 0.7328f, 0.789f, 0.7475f },
                          Case{ 1.0f, 1.0f, 0.25f, 1.15f, 0.98f, 0.855f, 0.7475f },
                          Case{ 0.0f, 0.0f, 1.2f, 2.0f, 0.5f, 0.344f, 1.0f },
                          Case{ 0.0f, 1.0f, 1.2f, 0.3f, 0.62f, 0.494f, 0.35f },
                          Case{ 0.0f, 0.0f, -1.0f, 1.0f, 0.5f, 0.94f, 0.65f },
                          Case{ 5.0f, 5.0f, 3.0f, 1.0f, 0.98f, 0.28f, 0.65f } })
    {
        EngineParams p;
        p.reverb = c.reverb;
        p.character = c.character;
        p.voicing.presence = c.presence;
        p.voicing.width = c.width;
        const auto room = OutputStage::roomSettingsFor(p);
        EXPECT_NEAR(room.roomSize, c.room, 1e-5f) << c.reverb << " " << c.character;
        EXPECT_NEAR(room.damping, c.damping, 1e-5f) << c.presence << " " << c.character;
        EXPECT_NEAR(room.width, c.roomWidth, 1e-5f) << c.width;
    }
}

TEST(OutputStage, EngineHandsTheRoomToTheReverbEveryBlock)
{
    auto engine = makeEngine();
    const auto& base = Inspect::output(*engine).reverbParameters();
    EXPECT_FLOAT_EQ(base.roomSize, 0.82f);
    EXPECT_FLOAT_EQ(base.damping, 0.74f);
    EXPECT_FLOAT_EQ(base.width, 0.96f);
    render(*engine, 64);
    const auto& r = Inspect::output(*engine).reverbParameters();
    EXPECT_NEAR(r.roomSize, 0.7328f, 1e-5f);
    EXPECT_NEAR(r.damping, 0.789f, 1e-5f);
    EXPECT_NEAR(r.width, 0.7475f, 1e-5f);
    EXPECT_EQ(r.wetLevel, 1.0f);
    EXPECT_EQ(r.dryLevel, 0.0f);
    EXPECT_EQ(r.freezeMode, 0.0f);

    // A prepare puts the base room back; the next block brings the parameters' room again, even
    // with the very parameters of the block before, and a later change still arrives.
    engine->prepare(44100.0, 512);
    EXPECT_FLOAT_EQ(Inspect::output(*engine).reverbParameters().roomSize, 0.82f);
    render(*engine, 64);
    EXPECT_NEAR(Inspect::output(*engine).reverbParameters().roomSize, 0.7328f, 1e-5f);
    EngineParams bigger;
    bigger.reverb = 1.0f;
    render(*engine, 64, bigger);
    render(*engine, 64, bigger);
    EXPECT_NEAR(Inspect::output(*engine).reverbParameters().roomSize, OutputStage::roomSettingsFor(bigger).roomSize, 1e-6f);
}

TEST(OutputStage, SendGainAndCutoff)
{
    EXPECT_NEAR(OutputStage::sendGain(0.56f, 0.46f), 0.3772f, 1e-6f);
    EXPECT_NEAR(OutputStage::sendGain(1.0f, 1.0f), 0.93f, 1e-6f);
    EXPECT_EQ(OutputStage::sendGain(0.7f, 0.0f), 0.0f);
    EXPECT_EQ(OutputStage::sendCutoffHz(0.38f), 1200.0f);
    EXPECT_EQ(OutputStage::sendCutoffHz(3.0f), 6500.0f);
    EXPECT_EQ(OutputStage::sendCutoffHz(1.0f), 2400.0f);
}

TEST(OutputStage, SoftClipper)
{
    EXPECT_NEAR(OutputStage::softClip(1.0f), 0.9129f, 1e-4f);
    EXPECT_NEAR(OutputStage::softClip(-1.0f), -0.9129f, 1e-4f);
    EXPECT_EQ(OutputStage::softClip(0.7f), 0.7f);
    EXPECT_EQ(OutputStage::softClip(-0.3f), -0.3f);
    EXPECT_LE(OutputStage::softClip(100.0f), 0.96f);
    EXPECT_GT(OutputStage::softClip(100.0f), 0.959f);
    EXPECT_LT(OutputStage::softClip(1.5f), 0.96f);
    EXPECT_NEAR(OutputStage::softClip(0.7001f), 0.7001f, 1e-6f); // continuous at the knee
}

TEST(OutputStage, SendIsPreDelayedLowPassedAndScaled)
{
    OutputStage stage;
    stage.prepare(48000.0, 512);
    Controls c;
    const OutputControls controls{ c("b", 1.0f), c("c", 1.0f), c("r", 1.0f), c("g", 0.5f), c("pl", 0.25f), c("pr", 1.0f) };
    std::vector<float> impulse(n, 0.0f), hi(n, 0.0f), outL(n), outR(n);
    impulse[0] = 1.0f;
    hi[10] = 1.0f;
    stage.clearSend(n);
    stage.processDirect(2048, 0, { impulse.data(), silence.data() }, { hi.data(), silence.data() }, controls,
                        { outL.data(), outR.data() });
    const float* send = stage.sendSignal().getReadPointer(0);
    const float* sendR = stage.sendSignal().getReadPointer(1);

    // Direct path: gain times pan times mix, overwriting.
    EXPECT_EQ(outL[0], 0.5f * 0.25f);
    EXPECT_EQ(outR[0], 0.0f);
    // The presence band goes straight in at a quarter; the mix arrives 1535 samples later through
    // a 2400 Hz one-pole; the send gain is 0.93.
    EXPECT_NEAR(send[10], 0.93f * 0.25f, 1e-6f);
    EXPECT_EQ(send[1534], 0.0f);
    const float a = 1.0f - float(std::exp(-2.0 * pi * 2400.0 / 48000.0));
    EXPECT_NEAR(send[1535], 0.93f * a, 1e-6f);
    EXPECT_NEAR(send[1536], 0.93f * a * (1.0f - a), 1e-6f);
    EXPECT_EQ(peak(std::vector<float>(sendR, sendR + 2048)), 0.0f);
}

TEST(OutputStage, PanFullyLeftSilencesTheRightDirectAndReturn)
{
    auto engine = makeEngine();
    EngineParams p;
    p.pan = -1.0f;
    engine->noteOn(60, 0.9f);
    const auto out = render(*engine, 48000, p);
    EXPECT_GT(peak(out.left), 0.01f);
    EXPECT_EQ(peak(out.right), 0.0f);
}

TEST(OutputStage, ReverbZeroStopsTheSendButTheTailRingsOut)
{
    // Both engines play a note; one with the reverb on, one with it off. Then the mix is muted
    // and the send closed: what remains is the room's running tail, and only where there was one.
    auto withTail = makeEngine();
    auto dry = makeEngine();
    EngineParams noReverb;
    noReverb.reverb = 0.0f;
    for (auto* e : { withTail.get(), dry.get() })
        e->noteOn(60, 1.0f);
    render(*withTail, 9600);
    render(*dry, 9600, noReverb);

    EngineParams silentMix = noReverb;
    silentMix.expression = 0.0f;
    render(*withTail, 4000, silentMix); // past the 20 ms ramps and the 32 ms pre-delay
    render(*dry, 4000, silentMix);
    const auto tail = render(*withTail, 24000, silentMix);
    const auto none = render(*dry, 24000, silentMix);
    EXPECT_GT(rms(tail.left, 0, 4800), 1e-4);
    EXPECT_LT(rms(tail.left, 19200, 24000), 0.5 * rms(tail.left, 0, 4800)); // decaying
    EXPECT_EQ(peak(none.left), 0.0f);
}

TEST(OutputStage, OutputStaysBelowTheClipperCeiling)
{
    auto engine = makeEngine();
    EngineParams loud;
    loud.volumeDb = 12.0f;
    for (int note = 40; note < 80; note += 2)
        engine->noteOn(note, 1.0f);
    const auto out = render(*engine, 24000, loud);
    EXPECT_GT(peak(out.left), 0.9f);
    EXPECT_LE(peak(out.left), 0.96f);
    EXPECT_LE(peak(out.right), 0.96f);
}

} // namespace
} // namespace tesk
