// Which recorded layers a strike plays, and the release sound a key makes when its dampers fall.

#include "EngineTestSupport.h"

#include "engine/NoteStrike.h"
#include "engine/PianoTuning.h"
#include "samples/SampleLibrary.h"
#include "support/ScopedTempFolder.h"
#include "support/StreamedSet.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{
KeySlot keyWithLayers(int count)
{
    KeySlot key;
    key.rootNote = 60;
    key.layerCount = count;
    for (int layer = 0; layer < count; ++layer)
        key.layers[size_t(layer)] = test::makeSine(261.6, 48000.0, 0.1);
    return key;
}

// The strike's place on the layer axis: its softer layer plus the louder one's share of the turn.
double placeOf(const NoteStrike& strike)
{
    return strike.softerLayer + std::atan2(strike.hardWeight, strike.softWeight) / juce::MathConstants<double>::halfPi;
}
} // namespace

TEST(LayerChoice, TwoLayersBlendAsTheyAlwaysHave)
{
    const auto key = keyWithLayers(2);
    for (const float dynamics : {0.0f, 0.54f, 1.0f})
        for (const float velocity : {0.02f, 0.3f, 0.5f, 0.8f, 1.0f})
        {
            NoteOnContext context;
            context.dynamics = dynamics;
            const auto strike = strikeNote(60, velocity, key, context);
            const double blend = std::clamp((tuning::layerBlend::atNoDynamics + tuning::layerBlend::dynamicsShare * dynamics) *
                                                std::pow(double(velocity), tuning::layerBlend::exponent),
                                            0.0, 1.0);
            EXPECT_EQ(strike.softerLayer, 0);
            EXPECT_EQ(strike.louderLayer, 1);
            EXPECT_EQ(strike.softWeight, float(std::cos(blend * juce::MathConstants<double>::halfPi)));
            EXPECT_EQ(strike.hardWeight, float(std::sin(blend * juce::MathConstants<double>::halfPi)));
        }
}

TEST(LayerChoice, SixteenLayersAreWalkedFromTheSoftestToTheLoudest)
{
    const auto key = keyWithLayers(16);
    NoteOnContext context;
    context.dynamics = 0.54f; // "Original"
    double before = -1.0;
    for (int velocity = 1; velocity <= 127; ++velocity)
    {
        const auto strike = strikeNote(60, float(velocity) / 127.0f, key, context);
        ASSERT_EQ(strike.louderLayer, strike.softerLayer + 1);
        ASSERT_GE(strike.softerLayer, 0);
        ASSERT_LE(strike.louderLayer, 15);
        // Equal power: the two weights' squares add up to one.
        EXPECT_NEAR(strike.softWeight * strike.softWeight + strike.hardWeight * strike.hardWeight, 1.0, 1e-6);
        const double place = placeOf(strike);
        EXPECT_GE(place, before) << velocity;
        before = place;
    }
    EXPECT_LT(placeOf(strikeNote(60, 1.0f / 127.0f, key, context)), 0.5);
    EXPECT_NEAR(placeOf(strikeNote(60, 1.0f, key, context)), 15.0, 1e-6);

    // More dynamics reach further up the layers for the same touch.
    NoteOnContext felt = context;
    felt.dynamics = 0.0f;
    EXPECT_LT(placeOf(strikeNote(60, 0.6f, key, felt)), placeOf(strikeNote(60, 0.6f, key, context)));
}

// A set with release recordings: the key's own release plays when its dampers fall, at a level
// that follows the strike and falls with how long the note sounded.
struct ReleaseSet
{
    test::ScopedTempFolder folder;
    std::unique_ptr<PianoEngine> engine;

    ReleaseSet()
    {
        test::writeStreamedSet(folder.get(), {{60}, 2, 4.0, 48000.0, true});
        engine = std::make_unique<PianoEngine>(test::nowhere());
        engine->useLibrary(loadSampleLibrary(folder.get()));
        engine->prepare(48000.0, 512);
        engine->setOffline(true);
    }

    // The release sound playing, if any.
    const NoiseVoice* releasePlaying() const
    {
        for (const auto& noise : Inspect::noiseVoices(*engine))
            if (noise.active && noise.buffer == engine->releaseSamples[60])
                return &noise;
        return nullptr;
    }

    // Strikes key 60, holds it for `seconds` and lets it go; the gain its release sound took.
    float releaseGainAfter(float velocity, double seconds)
    {
        engine->noteOn(60, velocity);
        test::render(*engine, int(seconds * 48000.0));
        engine->noteOff(60);
        const auto* noise = releasePlaying();
        const float gain = noise != nullptr ? noise->gainLeft + noise->gainRight : 0.0f;
        test::render(*engine, 48000);
        return gain;
    }
};

TEST(ReleaseSound, PlaysWhenTheKeyLetsTheDampersFall)
{
    ReleaseSet set;
    ASSERT_NE(set.engine->releaseSamples[60], nullptr);
    EXPECT_GT(set.releaseGainAfter(0.8f, 0.2), 0.0f);
}

TEST(ReleaseSound, UnderTheSustainPedalWaitsForThePedal)
{
    ReleaseSet set;
    auto& engine = *set.engine;
    engine.setSustain(true, 1.0f);
    engine.noteOn(60, 0.8f);
    test::render(engine, 4800);
    engine.noteOff(60);
    EXPECT_EQ(set.releasePlaying(), nullptr) << "the dampers are still up";
    test::render(engine, 4800);
    engine.setSustain(false, 0.0f);
    EXPECT_NE(set.releasePlaying(), nullptr);
}

TEST(ReleaseSound, FollowsTheStrikeAndFallsWithTheTimeSounded)
{
    ReleaseSet set;
    const float soft = set.releaseGainAfter(0.2f, 0.2);
    const float hard = set.releaseGainAfter(1.0f, 0.2);
    const float hardLong = set.releaseGainAfter(1.0f, 3.0);
    EXPECT_LT(soft, hard);
    EXPECT_LT(hardLong, hard);
    // 3 dB for each second sounded: 2.8 s more is 8.4 dB softer.
    EXPECT_NEAR(juce::Decibels::gainToDecibels(hardLong / hard), -8.4, 0.1);
}

TEST(ReleaseSound, WithoutReleaseRecordingsTheKeyNoiseIsSynthesised)
{
    auto engine = test::makeEngine();
    engine->noteOn(60, 0.8f);
    test::render(*engine, 4800);
    const auto counterBefore = Inspect::noiseCounter(*engine);
    engine->noteOff(60);
    EXPECT_EQ(Inspect::noiseCounter(*engine), counterBefore + 1) << "a hammer noise stands in";
}

} // namespace tesk
