#include "EngineTestSupport.h"

#include "common/ExactlyEqual.h"
#include "engine/SampleReader.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{
using namespace test;

std::shared_ptr<SampleBuffer> makeRamp(int numSamples)
{
    auto buffer = std::make_shared<SampleBuffer>();
    buffer->numSamples = numSamples;
    buffer->gain = 0.5f;
    for (int i = 0; i < numSamples; ++i)
    {
        buffer->left.push_back(static_cast<int16_t>(i * i));
        buffer->right.push_back(static_cast<int16_t>(-i));
    }
    return buffer;
}

TEST(ReadInterpolated, HitsStoredFramesAndInterpolatesCubically)
{
    const auto ramp = makeRamp(10);
    // On a frame: the stored value times the gain.
    EXPECT_EQ(readInterpolated(*ramp, 0, 3.0), 9.0f * 0.5f);
    EXPECT_EQ(readInterpolated(*ramp, 1, 3.0), -3.0f * 0.5f);
    // A cubic through the four taps reproduces a parabola exactly, a line too.
    EXPECT_FLOAT_EQ(readInterpolated(*ramp, 0, 3.25), 3.25f * 3.25f * 0.5f);
    EXPECT_FLOAT_EQ(readInterpolated(*ramp, 1, 4.5), -4.5f * 0.5f);
    // The first frame repeats itself in place of the missing one before it: halfway between frames
    // a Catmull-Rom spline gives (9 (x0 + x1) - x-1 - x2) / 16, here (9 (0 + 1) - 0 - 4) / 16.
    EXPECT_FLOAT_EQ(readInterpolated(*ramp, 0, 0.5), 5.0f / 16.0f * 0.5f);
    EXPECT_FLOAT_EQ(readInterpolated(*ramp, 0, 4.5), (9.0f * (16.0f + 25.0f) - 9.0f - 36.0f) / 16.0f * 0.5f);
}

TEST(ReadInterpolated, SilenceOutsideTheData)
{
    const auto ramp = makeRamp(10);
    EXPECT_EQ(readInterpolated(*ramp, 0, -0.01), 0.0f);
    EXPECT_NE(readInterpolated(*ramp, 0, 6.99), 0.0f);
    EXPECT_EQ(readInterpolated(*ramp, 0, 7.0), 0.0f); // the last three frames are never a read position
    EXPECT_NE(readInterpolated(*makeRamp(5), 0, 1.0), 0.0f);
    EXPECT_EQ(readInterpolated(*makeRamp(4), 0, 1.0), 0.0f);
}

struct SetupCase
{
    float velocity, dynamics, character, tightness;
    int note;
    float brightness;
    float softWeight, hardWeight, gain;
    double cutoffHz;
};

NoteOnContext contextFor(const SetupCase& c, double rate = 48000.0)
{
    NoteOnContext context;
    context.sampleRate = rate;
    context.dynamics = c.dynamics;
    context.character = c.character;
    context.tightness = c.tightness;
    context.voicing.brightness = c.brightness;
    return context;
}

double cutoffOf(float filterCoeff, double rate)
{
    return -std::log(1.0 - filterCoeff) * rate / (2.0 * pi);
}

TEST(SetupVoice, VelocityGainLayerBlendAndToneCutoff)
{
    const auto& key = TestSounds::shared().keys[60];
    // velocity, dynamics, character, tightness, note, brightness -> soft, hard, gain, cutoff
    const SetupCase cases[] = {
        { 1.0f, 1.0f, 0.0f, 0.5f, 108, 1.0f, 0.0f, 1.0f, 1.0f, 8240.0 },
        { 1.0f, 0.0f, 0.5f, 0.5f, 60, 1.0f, 0.76041f, 0.64945f, 1.0f, 5540.862 },
        { 0.5f, 0.52f, 0.56f, 0.52f, 60, 1.0f, 0.8842f, 0.4671f, 0.3354f, 2777.831 },
        { 0.02f, 0.0f, 1.0f, 0.0f, 21, 1.0f, 0.99999f, 0.0053f, 0.035f, 240.0 }, // negative F held at 240 Hz
        { 1.0f, 1.0f, 0.0f, 0.0f, 108, 3.0f, 0.0f, 1.0f, 1.0f, 0.44 * 48000.0 },
    };
    for (const auto& c : cases)
    {
        Voice voice;
        setupVoice(voice, c.note, c.velocity, key, contextFor(c));
        EXPECT_NEAR(voice.softWeight, c.softWeight, 1e-4f) << c.velocity << " " << c.dynamics;
        EXPECT_NEAR(voice.hardWeight, c.hardWeight, 1e-4f) << c.velocity << " " << c.dynamics;
        EXPECT_NEAR(voice.gain, c.gain, 5e-4f) << c.velocity << " " << c.dynamics;
        EXPECT_NEAR(cutoffOf(voice.filterCoeff, 48000.0), c.cutoffHz, 0.02) << c.velocity << " " << c.note;
        EXPECT_EQ(voice.lowL1, 0.0f);
        EXPECT_EQ(voice.lowR2, 0.0f);
    }
}

TEST(SetupVoice, HarderStrikesAreLouderBrighterAndMoreOfTheHardLayer)
{
    const auto& key = TestSounds::shared().keys[60];
    for (const float dynamics : { 0.0f, 0.54f, 1.0f })
    {
        for (const int note : { 21, 60, 100 })
        {
            NoteOnContext context;
            context.dynamics = dynamics;
            Voice softer;
            setupVoice(softer, note, 0.02f, key, context);
            for (const float velocity : { 0.1f, 0.3f, 0.6f, 0.9f })
            {
                Voice harder;
                setupVoice(harder, note, velocity, key, context);
                EXPECT_GT(harder.gain, softer.gain) << dynamics << " " << note << " " << velocity;
                EXPECT_GT(harder.hardWeight, softer.hardWeight) << dynamics << " " << note << " " << velocity;
                EXPECT_GE(harder.filterCoeff, softer.filterCoeff) << dynamics << " " << note << " " << velocity;
                EXPECT_GT(harder.attackStep, softer.attackStep) << dynamics << " " << note << " " << velocity;
                softer = harder;
            }
        }
    }
}

TEST(SetupVoice, ToneBrightensUpTheKeyboardAndDarkensWithCharacter)
{
    const auto& key = TestSounds::shared().keys[60];
    const auto cutoffFor = [&key](int note, float character)
    {
        NoteOnContext context;
        context.dynamics = 0.5f;
        context.character = character;
        Voice voice;
        setupVoice(voice, note, 0.5f, key, context);
        return cutoffOf(voice.filterCoeff, 48000.0);
    };
    EXPECT_GT(cutoffFor(108, 0.5f), cutoffFor(60, 0.5f));
    EXPECT_GT(cutoffFor(60, 0.5f), cutoffFor(21, 0.5f));
    EXPECT_LT(cutoffFor(60, 1.0f), cutoffFor(60, 0.0f));
}

TEST(SetupVoice, GainIsFullAtFullVelocityForAnyDynamics)
{
    const auto& key = TestSounds::shared().keys[60];
    for (const float d : { 0.0f, 0.3f, 1.0f })
    {
        Voice voice;
        setupVoice(voice, 60, 1.0f, key, contextFor({ 1.0f, d, 0.5f, 0.5f, 60, 1.0f, 0, 0, 0, 0 }));
        EXPECT_FLOAT_EQ(voice.gain, 1.0f);
    }
}

struct AttackCase
{
    float tightness, velocity, attackTime;
    double samples;    // attack length at 48 kHz
    double startFrame; // frames of the recorded attack skipped, at 48 kHz
};

TEST(SetupVoice, AttackLengthAndStartSkip)
{
    const auto& key = TestSounds::shared().keys[60];
    const AttackCase cases[] = {
        { 0.52f, 0.8f, 0.0f, 297.4464, 336.96 },
        { 0.0f, 0.02f, 0.0f, 1025.28, 0.0 },     // the longest: 21.4 ms
        { 1.0f, 1.0f, 0.01f, 512.256, 720.0 },   // the voicing's attack time adds on
        { 1.0f, 1.0f, 0.0f, 32.256, 720.0 },     // the shortest, skipping the whole 15 ms
    };
    for (const auto& c : cases)
    {
        NoteOnContext context;
        context.tightness = c.tightness;
        context.voicing.attackTime = c.attackTime;
        Voice voice;
        setupVoice(voice, 60, c.velocity, key, context);
        EXPECT_NEAR(1.0 / voice.attackStep, c.samples, c.samples * 1e-5);
        EXPECT_EQ(voice.attackLevel, 0.0f);
        EXPECT_NEAR(voice.position, c.startFrame, 1e-3);
    }

    // The attack of the first case counts out in rendered samples too.
    NoteOnContext context;
    context.tightness = 0.52f;
    Voice voice;
    setupVoice(voice, 60, 0.8f, key, context);
    voice.active = true;
    voice.rate = voice.baseRate;
    std::vector<float> lift(1, 1.0f), l(1), r(1);
    int samples = 0;
    while (voice.attackLevel < 1.0f)
    {
        voice.render(1, lift.data(), l.data(), r.data());
        ++samples;
    }
    EXPECT_EQ(samples, 298); // 6.2 ms: 297.4 steps of the ramp
}

TEST(SetupVoice, NeverShorterThanFourSamples)
{
    NoteOnContext context;
    context.sampleRate = 8001.0;
    context.tightness = 1.0f;
    context.voicing.attackTime = -1.0f;
    Voice voice;
    setupVoice(voice, 60, 1.0f, TestSounds::shared().keys[60], context);
    EXPECT_EQ(voice.attackStep, 0.25f);
}

TEST(SetupVoice, BasePitchFromRootAndRates)
{
    const KeySlot key{ 57, makeSine(220.0, 44100.0, 0.1), makeSine(220.0, 44100.0, 0.1) };
    NoteOnContext context;
    context.sampleRate = 96000.0;
    Voice voice;
    setupVoice(voice, 61, 0.5f, key, context);
    EXPECT_NEAR(voice.baseRate, 44100.0 / 96000.0 * std::pow(2.0, 4.0 / 12.0), 1e-12);
    EXPECT_EQ(voice.softLayer, key.softLayer());
    EXPECT_EQ(voice.hardLayer, key.hardLayer());
}

// Runs a voice until it ends; seconds it lasted.
double secondsUntilSilent(Voice& voice, double rate, bool releaseAtOnce)
{
    voice.active = true;
    if (releaseAtOnce)
        voice.release();
    voice.rate = voice.baseRate;
    constexpr int chunk = 4096;
    std::vector<float> lift(chunk, 1.0f), l(chunk), r(chunk);
    long samples = 0;
    while (voice.active)
    {
        const double before = voice.position;
        voice.render(chunk, lift.data(), l.data(), r.data());
        samples += voice.active ? chunk : std::lround((voice.position - before) / voice.rate);
    }
    return double(samples) / rate;
}

struct EnvelopeCase
{
    int note;
    float decayScale;
    bool released;
    double seconds;
};

TEST(VoiceEnvelopes, DecayAndReleaseEndTimes)
{
    // A long, slow buffer so that the sample never runs out before the envelope floor.
    constexpr double rate = 48000.0;
    const auto longSound = makeSine(2.0, 500.0, 200.0, 60);
    const EnvelopeCase cases[] = {
        { 21, 1.0f, false, 10.5 * std::log(1e4) }, // 96.7 s
        { 108, 1.0f, false, 3.7 * std::log(1e4) }, // 34.1 s
        { 108, 0.01f, false, 0.4 * std::log(1e4) }, // never under 0.4 s
        { 21, 1.0f, true, 0.34 * std::log(1.0 / 0.00015) }, // 3.0 s
        { 108, 1.0f, true, 0.16 * std::log(1.0 / 0.00015) }, // 1.4 s
        { 21, 2.0f, true, 0.34 * 1.4 * std::log(1.0 / 0.00015) }, // release scale limited to 1.4
        { 21, 0.2f, true, 0.34 * 0.6 * std::log(1.0 / 0.00015) }, // ... and to 0.6
    };
    for (const auto& c : cases)
    {
        NoteOnContext context;
        context.voicing.decayScale = c.decayScale;
        Voice voice;
        setupVoice(voice, c.note, 0.7f, { c.note, longSound, longSound }, context);
        // The decay factor is single precision: 1 - factor is rounded to a multiple of 2^-24,
        // which lengthens the longest decays by up to about 1 %.
        const double tolerance = c.released ? 0.002 : 0.012;
        EXPECT_NEAR(secondsUntilSilent(voice, rate, c.released), c.seconds, c.seconds * tolerance)
            << c.note << " " << c.decayScale << " " << c.released;
    }
}

TEST(VoiceEnvelopes, EndsAtTheEndOfItsSoftLayer)
{
    const auto soft = makeSine(440.0, 48000.0, 0.5);
    const auto shortHard = makeSine(440.0, 48000.0, 0.1);
    NoteOnContext context;
    context.dynamics = 1.0f;
    Voice voice;
    setupVoice(voice, 60, 1.0f, { 60, soft, shortHard }, context);
    voice.active = true;
    voice.rate = 1.0;

    std::vector<float> lift(24000, 1.0f), l(24000, 0.0f), r(24000, 0.0f);
    voice.render(24000, lift.data(), l.data(), r.data());
    EXPECT_FALSE(voice.active);
    // Full velocity plays the hard layer only: silent after it runs out although the voice goes on.
    EXPECT_GT(peak(l, 2000, 4000), 0.01f);
    EXPECT_LT(peak(l, 5200, 23000), 1e-6f);
    // The voice stops four frames before the end of the soft layer.
    int last = 0;
    for (int i = 0; i < 24000; ++i)
        if (!exactlyEqual(l[size_t(i)], 0.0f))
            last = i;
    EXPECT_LE(last, 24000 - 4);

    // A blend keeps the soft layer sounding once the hard one is over.
    Voice blended;
    setupVoice(blended, 60, 0.5f, { 60, soft, shortHard }, context);
    blended.active = true;
    blended.rate = 1.0;
    std::fill(l.begin(), l.end(), 0.0f);
    blended.render(24000, lift.data(), l.data(), r.data());
    EXPECT_GT(peak(l, 6000, 20000), 0.01f);
}

TEST(VoiceEnvelopes, LevelIsTheProductOfEnvelopesGainLiftAndHeadroom)
{
    // A constant input: after the filters settle the output is the level times the input.
    const auto dc = makeConstant(0.5f, 48000);
    NoteOnContext context;
    context.tightness = 1.0f;
    context.dynamics = 1.0f; // the hard layer alone
    Voice voice;
    setupVoice(voice, 60, 1.0f, { 60, dc, dc }, context);
    voice.active = true;
    voice.rate = 1.0;
    voice.attackLevel = 1.0f;
    voice.decayCoeff = 1.0f;
    voice.fadeLevel = 0.5f;
    std::vector<float> lift(4000, 1.12f), l(4000, 0.0f), r(4000, 0.0f);
    voice.render(4000, lift.data(), l.data(), r.data());
    EXPECT_NEAR(l.back(), 0.5f * 0.5f * 1.12f * 0.24f, 1e-5f);
}

TEST(VoiceSum, VoiceByVoiceEqualsSampleBySample)
{
    // The engine runs each voice over a whole stretch; the per-sample sum must not change.
    const auto& sounds = TestSounds::shared();
    Voices a;
    for (int v = 0; v < 6; ++v)
    {
        NoteOnContext context;
        context.tightness = 0.3f;
        auto& voice = a[size_t(v)];
        setupVoice(voice, 40 + 7 * v, 0.2f + 0.13f * float(v), sounds.keys[size_t(40 + 7 * v)], context);
        voice.active = true;
        voice.rate = voice.baseRate * 1.01;
        if (v % 2 == 1)
            voice.release();
        if (v == 4)
            voice.fadeOut(1.0f / 300.0f);
    }
    auto b = a;
    constexpr int n = 512;
    std::vector<float> lift(n), l1(n, 0.0f), r1(n, 0.0f), l2(n, 0.0f), r2(n, 0.0f);
    for (int i = 0; i < n; ++i)
        lift[size_t(i)] = 1.0f + 0.001f * float(i);

    for (auto& voice : a)
        if (voice.active)
            voice.render(n, lift.data(), l1.data(), r1.data());
    for (int i = 0; i < n; ++i)
        for (auto& voice : b)
            if (voice.active)
                voice.render(1, lift.data() + i, l2.data() + i, r2.data() + i);

    EXPECT_FALSE(a[4].active); // the quick fade ended inside the stretch
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ(l1[size_t(i)], l2[size_t(i)]) << i;
        ASSERT_EQ(r1[size_t(i)], r2[size_t(i)]) << i;
    }
}

TEST(NoiseVoices, TriggerGainsPanAndRate)
{
    NoiseVoices voices;
    const auto sound = makeSine(100.0, 44100.0, 0.2);
    triggerNoise(voices, sound, NoiseKind::Pedal, 0.5f, -1.0f, 1.5, 48000.0);
    EXPECT_TRUE(voices[0].active);
    EXPECT_EQ(voices[0].kind, NoiseKind::Pedal);
    EXPECT_EQ(voices[0].buffer, sound);
    EXPECT_NEAR(voices[0].increment, 44100.0 / 48000.0 * 1.5, 1e-12);
    EXPECT_FLOAT_EQ(voices[0].gainLeft, 0.5f);
    EXPECT_FLOAT_EQ(voices[0].gainRight, 0.0f);

    triggerNoise(voices, sound, NoiseKind::Hammer, 0.2f, 0.0f, 1.0, 48000.0);
    EXPECT_FLOAT_EQ(voices[1].gainLeft, 0.2f * 0.70710678f);
    EXPECT_FLOAT_EQ(voices[1].gainRight, 0.2f * 0.70710678f);

    // Negligible gains, not-a-number gains and missing buffers are ignored.
    triggerNoise(voices, sound, NoiseKind::Hammer, 0.0005f, 0.0f, 1.0, 48000.0);
    triggerNoise(voices, sound, NoiseKind::Hammer, std::nanf(""), 0.0f, 1.0, 48000.0);
    triggerNoise(voices, nullptr, NoiseKind::Hammer, 1.0f, 0.0f, 1.0, 48000.0);
    EXPECT_FALSE(voices[2].active);
}

TEST(NoiseVoices, AThirteenthSoundReplacesVoiceZero)
{
    NoiseVoices voices;
    std::vector<std::shared_ptr<SampleBuffer>> sounds;
    for (int i = 0; i < 13; ++i)
    {
        sounds.push_back(makeSine(100.0 + i, 48000.0, 0.1));
        triggerNoise(voices, sounds.back(), NoiseKind::Hammer, 0.3f, 0.0f, 1.0, 48000.0);
    }
    EXPECT_EQ(voices[0].buffer, sounds[12]);
    for (int i = 1; i < 12; ++i)
        EXPECT_EQ(voices[size_t(i)].buffer, sounds[size_t(i)]);

    // A free slot is preferred to cutting slot 0.
    voices[5].active = false;
    triggerNoise(voices, sounds[0], NoiseKind::Hammer, 0.3f, 0.0f, 1.0, 48000.0);
    EXPECT_EQ(voices[5].buffer, sounds[0]);
    EXPECT_EQ(voices[0].buffer, sounds[12]);
}

TEST(NoiseVoices, RenderScalesByLevelAndEndsBeforeTheLastFrames)
{
    NoiseVoices voices;
    const auto dc = makeConstant(0.5f, 100);
    triggerNoise(voices, dc, NoiseKind::Hammer, 1.0f, 1.0f, 1.0, 48000.0);
    std::vector<float> level(200, 0.5f), l(200, 0.0f), r(200, 0.0f);
    voices[0].render(200, level.data(), l.data(), r.data());
    EXPECT_FALSE(voices[0].active);
    EXPECT_EQ(l[10], 0.0f);
    EXPECT_NEAR(r[10], 0.45f * 0.5f * 1.0f * 0.5f, 1e-5f);
    // The read at 95 moves the position to 96, the end: it is dropped.
    EXPECT_NE(r[94], 0.0f);
    EXPECT_EQ(r[95], 0.0f);
}

} // namespace
} // namespace tesk
