// Shaping one recording for the instrument: where it starts, where its tail ends, the layers of one
// root brought to one length, and the rumble filtered out.

#include "ConvertFixtures.h"

#include "core/SoundFilter.h"
#include "core/SoundMeasure.h"
#include "core/SoundShaping.h"

#include <gtest/gtest.h>

namespace tesk::convert
{
namespace
{
constexpr int framesPerMillisecond = 48;

// The largest step between neighbouring frames over a stretch, relative to the sound's peak.
float largestStep(const juce::AudioBuffer<float>& audio, int start, int end)
{
    float step = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = std::max(start, 1); i < end; ++i)
            step = std::max(step, std::abs(audio.getSample(channel, i) - audio.getSample(channel, i - 1)));
    return step / test::peakOf(audio);
}

// A decaying tone with a few partials, starting `delay` frames in.
juce::AudioBuffer<float> struckTone(int delay, float level)
{
    juce::AudioBuffer<float> tone(2, 12000);
    tone.clear();
    for (int i = delay; i < tone.getNumSamples(); ++i)
    {
        const double t = (i - delay) / 48000.0;
        double v = 0.0;
        for (int partial = 1; partial <= 6; ++partial)
            v += std::sin(juce::MathConstants<double>::twoPi * 261.6 * partial * t) / partial;
        for (int channel = 0; channel < 2; ++channel)
            tone.setSample(channel, i, float(level * std::exp(-3.0 * t) * v));
    }
    return tone;
}

// Where a layer's sound lines up best with another's: the lag of the first's frames against the
// second's with the largest product.
int bestLag(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    int best = 0;
    double most = -1e300;
    for (int lag = -100; lag <= 100; ++lag)
    {
        double sum = 0.0;
        for (int i = 200; i < 4800; ++i)
            sum += double(a.getSample(0, i + lag)) * b.getSample(0, i);
        if (sum > most)
        {
            most = sum;
            best = lag;
        }
    }
    return best;
}

TEST(SoundShaping, LayersOfARootAreLinedUpToTheSampleByDelayingOnly)
{
    // Struck 25 frames early, 40 late and on time: the loudest layer, on time, stays where it is
    // but the earliest one now starts at frame 0, so only delays were needed.
    std::vector<juce::AudioBuffer<float>> layers{struckTone(40, 0.2f), struckTone(0, 0.5f), struckTone(15, 0.9f)};
    alignLayers(layers);
    EXPECT_EQ(bestLag(layers[0], layers[1]), 0);
    EXPECT_EQ(bestLag(layers[1], layers[2]), 0);
    EXPECT_EQ(layers[0].getNumSamples(), 12000) << "the latest layer is not delayed";
    EXPECT_EQ(layers[1].getNumSamples(), 12040);
    EXPECT_EQ(layers[2].getNumSamples(), 12025);
    for (const auto& layer : layers)
        EXPECT_LT(std::abs(layer.getSample(0, 0)), 1e-6f) << "nothing cut from a strike's start";
}

TEST(SoundShaping, LeadingSilenceIsCutSoTheOnsetOpensTheFile)
{
    for (const double silence : {0.0, 0.0004, 0.25, 1.5})
    {
        SCOPED_TRACE(silence);
        const auto shaped = trimToSound(test::makeStruckTone(silence + 2.0, silence, 0.3f, 0.1));
        EXPECT_LE(findOnset(shaped), framesPerMillisecond);
        EXPECT_LE(std::abs(shaped.getSample(0, 0)), 1.0e-6f) << "the file must start from silence";
        // Cut at the onset without the lead-in, the tone would start with a step of 0.48.
        EXPECT_LT(largestStep(shaped, 0, onsetLeadFrames), 0.2f) << "the lead-in must not click";
    }
}

TEST(SoundShaping, TailEndsWhereItFallsTheTailDepthUnderThePeakWithAFadeToSilence)
{
    // A decay by e every 0.1 s falls 60 dB in 0.691 s; the recording runs on for 3 s of silence.
    const double decay = 0.1;
    const double tailSeconds = decay * tailBelowPeakDb / (20.0 * std::log10(std::exp(1.0)));
    const auto shaped = trimToSound(test::makeStruckTone(4.0, 0.1, 0.5f, decay));

    const double seconds = shaped.getNumSamples() / 48000.0;
    EXPECT_NEAR(seconds, tailSeconds, 0.02);
    const int last = shaped.getNumSamples() - 1;
    EXPECT_LE(std::max(std::abs(shaped.getSample(0, last)), std::abs(shaped.getSample(1, last))), 1.0e-6f);
    EXPECT_LT(largestStep(shaped, last - tailFadeFrames, last + 1), 0.01f) << "the fade must not click";
}

TEST(SoundShaping, ARecordingCutShortMidSoundIsTold)
{
    EXPECT_TRUE(endsMidSound(test::makeStruckTone(0.3, 0.0, 0.5f, 0.5)));
    EXPECT_FALSE(endsMidSound(test::makeStruckTone(3.0, 0.0, 0.5f, 0.2)));
    juce::AudioBuffer<float> silence(2, 1000);
    silence.clear();
    EXPECT_FALSE(endsMidSound(silence)) << "silence is not a note cut short";
}

TEST(SoundShaping, AllLayersOfARootTakeTheLongestLengthAndKeepTheirLevels)
{
    // The softest layer rings longest in one root, the middle one in another, the hardest in a third.
    const double decayOrders[][3] = {{0.2, 0.05, 0.1}, {0.05, 0.2, 0.1}, {0.05, 0.1, 0.2}};
    for (const auto& decays : decayOrders)
    {
        SCOPED_TRACE(decays[0]);
        std::vector<juce::AudioBuffer<float>> layers;
        std::vector<juce::AudioBuffer<float>> trimmed;
        int longest = 0;
        for (int layer = 0; layer < 3; ++layer)
        {
            const auto recording =
                test::makeStruckTone(3.0, 0.05 * (layer + 1), 0.1f * float(layer + 1), decays[layer]);
            layers.push_back(trimToSound(recording));
            longest = std::max(longest, layers.back().getNumSamples());
            trimmed.push_back(layers.back());
        }
        extendToLongest(layers);
        for (int layer = 0; layer < 3; ++layer)
        {
            SCOPED_TRACE(layer);
            const auto& extended = layers[size_t(layer)];
            const auto& original = trimmed[size_t(layer)];
            EXPECT_EQ(extended.getNumSamples(), longest);
            EXPECT_LE(findOnset(extended), framesPerMillisecond);
            // The sound is untouched and the extension silent.
            for (int channel = 0; channel < 2; ++channel)
            {
                for (int i = 0; i < original.getNumSamples(); i += 97)
                    ASSERT_EQ(extended.getSample(channel, i), original.getSample(channel, i));
                const int added = longest - original.getNumSamples();
                EXPECT_EQ(extended.getMagnitude(channel, original.getNumSamples(), added), 0.0f);
            }
        }
    }
}

TEST(SoundFilter, DcAndRumbleGoTheToneStays)
{
    // A 220 Hz tone over a DC offset and rumble at 5 and 12 Hz, each half the tone's amplitude.
    const int frames = 96000;
    juce::AudioBuffer<float> audio(2, frames);
    const auto sine = [](double hz, int i)
    { return std::sin(juce::MathConstants<double>::twoPi * hz * i / 48000.0); };
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < frames; ++i)
            audio.setSample(channel, i,
                            float(0.2 * sine(220.0, i) + 0.1 + 0.1 * sine(5.0, i) + 0.1 * sine(12.0, i)));
    const auto before = measureSound(audio);
    removeDcAndRumble(audio, 48000.0);
    const auto after = measureSound(audio);

    EXPECT_NEAR(before.dcOffset, 0.1, 1.0e-3);
    EXPECT_LT(std::abs(after.dcOffset), 1.0e-4);
    EXPECT_GT(before.belowCutoffDb, -25.0);
    // 12 Hz is 0.6 of the cutoff: the two passes take it down by about 18 dB, 5 Hz by over 45 dB.
    EXPECT_LT(after.belowCutoffDb, before.belowCutoffDb - 18.0);
    // What is left is the tone at its own level: RMS 0.2 / sqrt 2, -23 dBFS.
    EXPECT_NEAR(after.rmsDb, 20.0 * std::log10(0.2 / std::sqrt(2.0)), 0.3);
}

} // namespace
} // namespace tesk::convert
