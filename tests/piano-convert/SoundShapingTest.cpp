// Shaping one recording for the instrument: where it starts, where its tail ends, and two layers
// of one root brought to one length.

#include "ConvertFixtures.h"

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

TEST(SoundShaping, TailEndsSeventyDecibelsUnderThePeakWithAFadeToSilence)
{
    // A decay by e every 0.1 s falls 70 dB in 0.806 s; the recording runs on for 3 s of silence.
    const double decay = 0.1;
    const double seventyDbSeconds = decay * 70.0 / (20.0 * std::log10(std::exp(1.0)));
    const auto shaped = trimToSound(test::makeStruckTone(4.0, 0.1, 0.5f, decay));

    const double seconds = shaped.getNumSamples() / 48000.0;
    EXPECT_NEAR(seconds, seventyDbSeconds, 0.02);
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

TEST(SoundShaping, BothLayersOfARootTakeTheLongerLengthAndKeepTheirLevels)
{
    // The soft layer rings longer than the hard one in one pair and shorter in the other.
    const std::pair<double, double> decays[] = {{0.05, 0.2}, {0.2, 0.05}};
    for (const auto& [softDecay, hardDecay] : decays)
    {
        SCOPED_TRACE(softDecay);
        const auto soft = test::makeStruckTone(3.0, 0.3, 0.1f, softDecay);
        const auto hard = test::makeStruckTone(2.5, 0.05, 0.8f, hardDecay);
        const auto pair = shapeLayerPair(soft, hard);

        EXPECT_EQ(pair.soft.getNumSamples(), pair.hard.getNumSamples());
        EXPECT_EQ(pair.soft.getNumSamples(),
                  std::max(trimToSound(soft).getNumSamples(), trimToSound(hard).getNumSamples()));
        EXPECT_NEAR(test::peakOf(pair.soft), test::peakOf(soft), 1.0e-6f);
        EXPECT_NEAR(test::peakOf(pair.hard), test::peakOf(hard), 1.0e-6f);
        EXPECT_LE(findOnset(pair.soft), framesPerMillisecond);
        EXPECT_LE(findOnset(pair.hard), framesPerMillisecond);
    }
}

} // namespace
} // namespace tesk::convert
