/*
 * Drives a piano engine through note-ons, note-offs, pedal and controller calls and then reads its
 * voice and noise arrays and its published key states to check what each call left behind. The
 * covered behaviour is voice stealing, the fade of a restruck note, velocity shaping and the soft
 * pedal, the sustain and sostenuto pedals, resets, the hammer, release and pedal noises, and the
 * key display. Most tests build a prepared engine with makeEngine and call render to move time
 * forward. Voices, noise voices and counters are reached through Inspect, and some tests write
 * into those arrays directly to set up states that ordinary calls cannot reach.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{
using namespace test;

// Scans from slot 0 upward and returns the lowest active slot playing the note, or -1 if none
// does. Fading voices count only when asked for, so after a restrike this finds the new voice.
int voiceOf(const PianoEngine& engine, int note, bool includeFading = false)
{
    const auto& voices = Inspect::voices(engine);
    for (size_t i = 0; i < voices.size(); ++i)
        if (voices[i].active && voices[i].note == note && (includeFading || !voices[i].isFading()))
            return int(i);
    return -1;
}

// Returns a reference into the engine's voice array, so later calls on the engine show through it;
// callers pass slots known to exist.
const Voice& voice(const PianoEngine& engine, int index)
{
    return Inspect::voices(engine)[size_t(index)];
}

// Counts every active noise voice of any kind: hammer, key release or pedal.
int activeNoises(const PianoEngine& engine)
{
    int n = 0;
    for (const auto& v : Inspect::noiseVoices(engine))
        n += v.active ? 1 : 0;
    return n;
}

// 64 notes fill every voice, 30 in slot 0 up to 93 in slot 63. With no free or releasing voice,
// the oldest note is taken; after that, slot 0 holds the newest note, so the next steal falls to
// slot 1.
TEST(VoiceStealing, SixtyFiveHeldNotesTakeTheOldestNote)
{
    auto engine = makeEngine();
    for (int n = 0; n < 64; ++n)
        engine->noteOn(30 + n, 0.6f);
    EXPECT_EQ(engine->activeVoiceCount(), 64);
    EXPECT_EQ(voiceOf(*engine, 30), 0);

    engine->noteOn(100, 0.6f);
    EXPECT_EQ(voiceOf(*engine, 30), -1); // the first note stopped at once
    EXPECT_EQ(voiceOf(*engine, 100), 0);
    EXPECT_EQ(engine->activeVoiceCount(), 64);

    engine->noteOn(101, 0.6f); // next oldest: the second note
    EXPECT_EQ(voiceOf(*engine, 31), -1);
    EXPECT_EQ(voiceOf(*engine, 101), 1);
}

// Releasing voices are taken before held ones, and among them age goes by when the note started,
// not when it was released. Note 50 (slot 20) started before note 60 (slot 30), so slot 20 goes
// first, then slot 30, and only then the oldest held note, in slot 0.
TEST(VoiceStealing, TheOldestReleasingVoiceGoesFirst)
{
    auto engine = makeEngine();
    for (int n = 0; n < 64; ++n)
        engine->noteOn(30 + n, 0.6f);
    engine->noteOff(60); // voice 30, released first
    engine->noteOff(50); // voice 20, released later but older
    engine->noteOn(100, 0.6f);
    EXPECT_EQ(voiceOf(*engine, 50), -1); // older note among the releasing wins
    EXPECT_EQ(voiceOf(*engine, 100), 20);
    EXPECT_NE(voiceOf(*engine, 30), -1); // the oldest held note survives
    engine->noteOn(101, 0.6f);
    EXPECT_EQ(voiceOf(*engine, 101), 30);
    engine->noteOn(102, 0.6f);
    EXPECT_EQ(voiceOf(*engine, 102), 0);
}

// Slot 2 is freed by hand while slots 5 to 63 are also free; the new note still takes slot 2. Its
// serial is 6 because it is the sixth note-on since the engine was made.
TEST(VoiceStealing, AFreeVoiceIsTheLowestInactiveOne)
{
    auto engine = makeEngine();
    for (int n = 0; n < 5; ++n)
        engine->noteOn(60 + n, 0.6f);
    Inspect::voices(*engine)[2].active = false;
    engine->noteOn(80, 0.6f);
    EXPECT_EQ(voiceOf(*engine, 80), 2);
    EXPECT_EQ(voice(*engine, 2).serial, 6u);
}

// The first note-on is on an engine that has already rendered, so the restrike fades voice 0 while
// voice 1 is held by the key. 14 ms at 48 kHz is 672 samples, so the step is 1/672. The blocks of
// 671 and then 1 show that the voice stays active until its level runs out.
TEST(RepeatedNote, EarlierVoiceFadesOutOver14Milliseconds)
{
    auto engine = makeEngine();
    render(*engine, 1000);
    engine->noteOn(60, 0.8f);
    engine->noteOn(60, 0.8f);
    const auto& first = voice(*engine, 0);
    EXPECT_TRUE(first.isFading());
    EXPECT_FALSE(first.isKeyHeld());
    EXPECT_TRUE(voice(*engine, 1).isKeyHeld());
    EXPECT_FALSE(voice(*engine, 1).isSustained());

    EXPECT_FLOAT_EQ(first.fadeStep, 1.0f / 672.0f);
    render(*engine, 671, EngineParams{}, 671);
    EXPECT_TRUE(first.active);
    EXPECT_NEAR(first.fadeLevel, 1.0f / 672.0f, 1e-5f);
    // 672 samples at 48 kHz; the single-precision steps may leave a crumb for one more sample.
    render(*engine, 2, EngineParams{}, 1);
    EXPECT_FALSE(first.active);
    EXPECT_TRUE(voice(*engine, 1).active);
}

// 8001 Hz times 14 ms is 112.014 samples; the fade length is not rounded to whole samples.
TEST(RepeatedNote, FadeLengthFollowsTheRate)
{
    auto engine = makeEngine(8001.0);
    engine->noteOn(60, 0.8f);
    engine->noteOn(60, 0.8f);
    EXPECT_FLOAT_EQ(voice(*engine, 0).fadeStep, 1.0f / 112.014f);
}

// The old voice, already held by the pedal, fades. Its replacement is marked sustained at once
// because the pedal is down, and it is also held by its key.
TEST(RepeatedNote, UnderTheSustainPedalTheNewVoiceIsSustainedFromTheStart)
{
    auto engine = makeEngine();
    engine->setSustain(true, 1.0f);
    engine->noteOn(60, 0.8f);
    engine->noteOff(60);
    engine->noteOn(60, 0.8f);
    EXPECT_TRUE(voice(*engine, 0).isFading());
    EXPECT_TRUE(voice(*engine, 1).isSustained());
    EXPECT_TRUE(voice(*engine, 1).isKeyHeld());
}

// Notes below 0 and above 127 start nothing. With key 60's second layer removed, a note-on there
// does nothing at all: it starts no voice, fades nothing and starts no hammer noise, so the noise
// counter stays at the 1 from the first strike.
TEST(NoteOn, IgnoredOutsideTheKeyboardAndWithoutBothLayers)
{
    auto engine = makeEngine();
    engine->noteOn(-1, 1.0f);
    engine->noteOn(128, 1.0f);
    EXPECT_EQ(engine->activeVoiceCount(), 0);

    engine->noteOn(60, 0.5f);
    engine->keySlots[60].layers[1] = nullptr;
    engine->noteOn(60, 0.5f); // no voice, no hammer, no fade of the earlier one
    EXPECT_EQ(engine->activeVoiceCount(), 1);
    EXPECT_FALSE(voice(*engine, 0).isFading());
    EXPECT_EQ(Inspect::noiseCounter(*engine), 1);
}

// A velocity of 0 acts as a note-off. So does a velocity as small as 0.0001: voice 1 releases, and
// no third voice starts.
TEST(NoteOn, VelocityZeroReleasesTheKey)
{
    auto engine = makeEngine();
    engine->noteOn(60, 0.5f);
    engine->noteOn(60, 0.0f);
    EXPECT_TRUE(voice(*engine, 0).isReleasing());
    EXPECT_FALSE(voice(*engine, 0).isKeyHeld());
    engine->noteOn(61, 0.5f);
    engine->noteOn(61, 0.0001f);
    EXPECT_TRUE(voice(*engine, 1).isReleasing());
    EXPECT_EQ(engine->activeVoiceCount(), 2);
}

// The voice a lone note-on starts, with dynamics at 0.
Voice struckAlone(float velocity, bool softPedal, int note = 60)
{
    // The engine is left unprepared on purpose, so the single rendered sample moves dynamics
    // straight to 0 instead of smoothing toward it. The returned voice is a copy that outlives the
    // engine.
    PianoEngine engine(nowhere());
    TestSounds::shared().installInto(engine);
    EngineParams p;
    p.dynamics = 0.0f;
    render(engine, 1, p); // unprepared: values jump to their targets
    engine.setSoftPedal(softPedal);
    engine.noteOn(note, velocity);
    return voice(engine, 0);
}

// A velocity, with or without the soft pedal, and the velocity that a plain strike needs to give
// the same voice.
struct SoftPedalCase
{
    float velocity;
    bool softPedal;
    float playsAs; // the velocity of an equal note without the soft pedal
};

TEST(NoteOn, EffectiveVelocityIsLimitedAndLoweredByTheSoftPedal)
{
    for (const auto c : { SoftPedalCase{ 1.0f, true, 0.62f }, SoftPedalCase{ 0.5f, true, 0.31f },
                          SoftPedalCase{ 0.005f, false, 0.02f }, SoftPedalCase{ 1.5f, false, 1.0f },
                          SoftPedalCase{ 0.5f, false, 0.5f } })
    {
        const auto played = struckAlone(c.velocity, c.softPedal);
        const auto reference = struckAlone(c.playsAs, false);
        EXPECT_FLOAT_EQ(played.gain, reference.gain) << c.velocity;
        EXPECT_FLOAT_EQ(played.hardWeight, reference.hardWeight) << c.velocity;
        EXPECT_FLOAT_EQ(played.filterCoeff, reference.filterCoeff) << c.velocity;
    }

    // Below the softest velocity only the soft pedal goes further: 0.02 plays as 0.0124.
    NoteOnContext context;
    // The floor applies before the soft pedal, so 0.02 times 0.62 gives 0.0124, which is below the
    // floor.
    context.softPedal = true;
    EXPECT_FLOAT_EQ(strikeNote(60, 0.02f, TestSounds::shared().keys[60], context).velocity, 0.0124f);
}

// Noise slot 1 is the hammer of the second strike, so its gain is compared with that of the first
// strike, played without the pedal.
TEST(NoteOn, TheSoftPedalMakesEveryStrikeQuieterDarkerAndSofterInTheHammer)
{
    auto engine = makeEngine();
    engine->noteOn(60, 0.8f);
    engine->setSoftPedal(true);
    engine->noteOn(62, 0.8f);
    const auto& noises = Inspect::noiseVoices(*engine);
    EXPECT_LT(voice(*engine, 1).gain, 0.8f * voice(*engine, 0).gain);
    EXPECT_LT(voice(*engine, 1).hardWeight, voice(*engine, 0).hardWeight);
    EXPECT_LT(voice(*engine, 1).filterCoeff, voice(*engine, 0).filterCoeff);
    EXPECT_LT(noises[1].gainLeft, noises[0].gainLeft);
}

// The soft pedal works only at note-on. A sounding voice keeps its gain when the pedal goes down,
// and once the pedal is lifted, an equal strike gets the first note's gain again.
TEST(NoteOn, SoftPedalLeavesSoundingVoicesAlone)
{
    auto engine = makeEngine();
    engine->noteOn(60, 1.0f);
    const float gain = voice(*engine, 0).gain;
    engine->setSoftPedal(true);
    EXPECT_EQ(voice(*engine, 0).gain, gain);
    engine->setSoftPedal(false);
    engine->noteOn(62, 1.0f);
    EXPECT_EQ(voice(*engine, 1).gain, gain);
}

// 960 samples is 20 ms at 48 kHz. The first voice also starts at position 0, with nothing rendered
// into it yet.
TEST(NoteOn, ReadsTheSmoothedDynamicsWhileTheyRise)
{
    // Right after the first prepare dynamics, character and tightness are still at 0; 20 ms later
    // dynamics have reached the default 0.54, which makes a half-velocity note louder.
    const auto gainAtDynamics = [](float dynamics)
    {
        NoteOnContext context;
        context.dynamics = dynamics;
        Voice reference;
        setupVoice(reference, 62, 0.5f, TestSounds::shared().keys[62], context);
        return reference.gain;
    };
    auto engine = makeEngine();
    engine->noteOn(62, 0.5f);
    EXPECT_FLOAT_EQ(voice(*engine, 0).gain, gainAtDynamics(0.0f));
    EXPECT_EQ(voice(*engine, 0).position, 0.0);
    render(*engine, 960);
    engine->noteOn(62, 0.5f);
    EXPECT_FLOAT_EQ(voice(*engine, 1).gain, gainAtDynamics(0.54f));
    EXPECT_GT(voice(*engine, 1).gain, voice(*engine, 0).gain * 1.2f);
}

// Pressing the pedal marks voices already held by a key as sustained. Lifting it releases only the
// voices whose keys are up; voice 1's key is still down.
TEST(SustainPedal, HoldsReleasedKeysAndReleasesThemWhenLifted)
{
    auto engine = makeEngine();
    engine->noteOn(60, 0.8f);
    engine->setSustain(true, 1.0f);
    EXPECT_TRUE(voice(*engine, 0).isSustained());
    engine->noteOff(60);
    EXPECT_FALSE(voice(*engine, 0).isReleasing());
    engine->noteOn(64, 0.8f); // played with the pedal down: sustained at once
    EXPECT_TRUE(voice(*engine, 1).isSustained());

    engine->setSustain(false, 0.0f);
    EXPECT_TRUE(voice(*engine, 0).isReleasing());
    EXPECT_FALSE(voice(*engine, 0).isSustained());
    EXPECT_FALSE(voice(*engine, 1).isReleasing()); // its key is still down
    engine->noteOff(64);
    EXPECT_TRUE(voice(*engine, 1).isReleasing());
}

// The release level falls as exp(-t / 0.34), which reaches 0.15 at about 0.645 s, or 30960
// samples. Waiting 30000 samples leaves the level above 0.15, so the pedal catches the voice;
// waiting 31500 leaves it below, and the voice goes on releasing. Rendering in 500-sample blocks
// keeps the check near the chosen time.
TEST(SustainPedal, CatchesAReleaseOnlyAboveFifteenPercent)
{
    for (const bool early : { true, false })
    {
        auto engine = makeEngine();
        engine->noteOn(21, 0.8f);
        engine->noteOff(21);
        // The A0 release time constant is 0.34 s; 0.15 is reached after about 0.645 s.
        const int wait = early ? 30000 : 31500;
        render(*engine, wait, dryParams(), 500);
        const auto& v = voice(*engine, 0);
        ASSERT_TRUE(v.active);
        EXPECT_EQ(v.releaseLevel > 0.15f, early);
        const float level = v.releaseLevel;
        engine->setSustain(true, 1.0f);
        EXPECT_EQ(v.isReleasing(), !early);
        EXPECT_EQ(v.isSustained(), early);
        if (early)
        {
            render(*engine, 4800, dryParams());
            EXPECT_EQ(v.releaseLevel, level); // goes on from its reduced level
        }
    }
}

// When the pedal goes down, an amount above 1, a negative amount or a NaN is stored as 1, and an
// amount of 0.3 gives 0.1624 against 0.28 at full. When the pedal goes up, 0 is stored and no down
// noise starts. The noise is centred, so each side gets the gain times 0.7071. It lands in the
// first slot after the note's hammer.
TEST(SustainPedal, AmountOnlyChangesTheNoise)
{
    struct Case
    {
        float amount;
        bool down;
        float stored;
        float noiseGain; // 0: no pedal-down noise
    };
    for (const auto c : { Case{ 0.3f, true, 0.3f, 0.1624f }, Case{ 1.0f, true, 1.0f, 0.28f },
                          Case{ 1.7f, true, 1.0f, 0.28f }, Case{ -1.0f, true, 1.0f, 0.28f },
                          Case{ std::nanf(""), true, 1.0f, 0.28f }, Case{ -1.0f, false, 0.0f, 0.0f } })
    {
        auto engine = makeEngine();
        engine->noteOn(60, 0.8f);
        const auto noisesBefore = activeNoises(*engine);
        engine->setSustain(c.down, c.amount);
        EXPECT_FLOAT_EQ(Inspect::sustainAmount(*engine), c.stored) << c.amount;
        EXPECT_EQ(voice(*engine, 0).isSustained(), c.down);
        if (c.noiseGain > 0.0f)
        {
            const auto& noise = Inspect::noiseVoices(*engine)[size_t(noisesBefore)];
            EXPECT_EQ(noise.kind, NoiseKind::Pedal);
            EXPECT_EQ(noise.buffer, engine->pedalDownSample);
            EXPECT_NEAR(noise.gainLeft, c.noiseGain * 0.70710678f, 1e-6f) << c.amount;
        }
        else
        {
            EXPECT_EQ(activeNoises(*engine), noisesBefore);
        }
    }
}

// Pressing a pedal that is already down only stores the new amount and starts no noise. Lifting it
// starts the pedal-up noise, at 0.22 and centred, in the next slot.
TEST(SustainPedal, SameStateOnlyUpdatesTheAmount)
{
    auto engine = makeEngine();
    engine->setSustain(true, 1.0f);
    const int noises = activeNoises(*engine);
    engine->setSustain(true, 0.5f);
    EXPECT_EQ(activeNoises(*engine), noises);
    EXPECT_EQ(Inspect::sustainAmount(*engine), 0.5f);

    engine->setSustain(false, 0.0f);
    const auto& up = Inspect::noiseVoices(*engine)[size_t(noises)];
    EXPECT_EQ(up.buffer, engine->pedalUpSample);
    EXPECT_NEAR(up.gainRight, 0.22f * 0.70710678f, 1e-6f);
}

// Sostenuto pressed with no keys down holds nothing later. Notes 48 and 52 are down when it goes
// down, so they outlast their note-offs; note 55, pressed afterwards, releases.
TEST(Sostenuto, HoldsOnlyTheKeysDownWhenPressed)
{
    auto engine = makeEngine();
    engine->setSostenuto(true); // nothing down: holds nothing
    engine->setSostenuto(false);
    engine->noteOn(48, 0.7f);
    engine->noteOn(52, 0.7f);
    engine->setSostenuto(true);
    engine->noteOn(55, 0.7f); // pressed after the pedal: not held by it
    engine->noteOff(48);
    engine->noteOff(52);
    engine->noteOff(55);
    EXPECT_TRUE(voice(*engine, 0).isSostenutoHeld());
    EXPECT_TRUE(voice(*engine, 0).isSustained());
    EXPECT_FALSE(voice(*engine, 0).isReleasing());
    EXPECT_FALSE(voice(*engine, 1).isReleasing());
    EXPECT_TRUE(voice(*engine, 2).isReleasing());

    // Lifting sostenuto releases the voices it held but leaves their sustained flag set, which is
    // why note 48 still shows as pedal-held.
    engine->setSostenuto(false);
    EXPECT_TRUE(voice(*engine, 0).isReleasing());
    EXPECT_TRUE(voice(*engine, 1).isReleasing());
    EXPECT_TRUE(voice(*engine, 0).isSustained()); // kept: the display shows it pedal-held
    EXPECT_EQ(engine->keyStates[48].load(), KeyPedalHeld);
}

// When sostenuto is lifted, note 48 stays because its key is down, and note 52 stays because the
// sustain pedal went down before the lift.
TEST(Sostenuto, LiftingItKeepsHeldKeysAndSustainedNotes)
{
    auto engine = makeEngine();
    engine->noteOn(48, 0.7f);
    engine->noteOn(52, 0.7f);
    engine->setSostenuto(true);
    engine->noteOff(52);
    engine->setSustain(true, 1.0f);
    engine->setSostenuto(false);
    EXPECT_FALSE(voice(*engine, 0).isReleasing()); // key still down
    EXPECT_FALSE(voice(*engine, 0).isSostenutoHeld());
    EXPECT_FALSE(voice(*engine, 1).isReleasing()); // sustain pedal down
    engine->setSustain(false, 0.0f);
    EXPECT_TRUE(voice(*engine, 1).isReleasing());
    EXPECT_FALSE(voice(*engine, 0).isReleasing());
}

// The sostenuto hold keeps note 48 alive after the sustain pedal, which was also holding it, goes
// up.
TEST(Sostenuto, HeldVoiceSurvivesTheSustainPedalGoingUp)
{
    auto engine = makeEngine();
    engine->noteOn(48, 0.7f);
    engine->setSostenuto(true);
    engine->setSustain(true, 1.0f);
    engine->noteOff(48);
    engine->setSustain(false, 0.0f);
    EXPECT_FALSE(voice(*engine, 0).isReleasing());
    EXPECT_TRUE(voice(*engine, 0).isSustained());
}

// Both voices of note 60, the fading one and the held one, are released and lose every hold, while
// the fade keeps going. The sustain pedal itself stays down, so the next note is sustained.
TEST(Events, AllNotesOffReleasesEverythingButKeepsThePedals)
{
    auto engine = makeEngine();
    engine->setSustain(true, 1.0f);
    engine->noteOn(60, 0.7f);
    engine->noteOn(60, 0.7f);
    engine->allNotesOff();
    for (int i = 0; i < 2; ++i)
    {
        const auto& v = voice(*engine, i);
        EXPECT_TRUE(v.isReleasing());
        EXPECT_FALSE(v.isKeyHeld() || v.isSustained() || v.isSostenutoHeld());
    }
    EXPECT_TRUE(voice(*engine, 0).isFading()); // the fade goes on
    engine->noteOn(62, 0.7f);
    EXPECT_TRUE(voice(*engine, 2).isSustained());
}

// After the reset, voice 0 (key up, held by a pedal) releases, and it does so without a pedal-up
// noise. Voice 1 (key down) keeps going. Pitch bend and the sustain amount go to 0, and the soft
// pedal comes up, so a full-velocity strike reaches gain 1.0 while voice 1 still carries the soft
// pedal's reduction.
TEST(Events, ResetControllersReleasesPedalHeldVoicesOnly)
{
    auto engine = makeEngine();
    engine->setSustain(true, 1.0f);
    engine->setSoftPedal(true);
    engine->setPitchBend(2.0f);
    engine->noteOn(60, 0.7f);
    engine->noteOn(62, 0.7f);
    engine->setSostenuto(true);
    engine->noteOff(60);
    const int noises = activeNoises(*engine);
    engine->resetControllers();

    EXPECT_EQ(activeNoises(*engine), noises); // no pedal-up noise
    EXPECT_TRUE(voice(*engine, 0).isReleasing());
    EXPECT_FALSE(voice(*engine, 0).isSustained() || voice(*engine, 0).isSostenutoHeld());
    EXPECT_FALSE(voice(*engine, 1).isReleasing());
    EXPECT_TRUE(voice(*engine, 1).isSustained()); // held by its key: untouched
    EXPECT_EQ(Inspect::pitchBend(*engine), 0.0f);
    EXPECT_EQ(Inspect::sustainAmount(*engine), 0.0f);
    engine->noteOn(64, 1.0f);
    EXPECT_FALSE(voice(*engine, 2).isSustained());
    EXPECT_LT(voice(*engine, 1).gain, 0.9f);            // played through the soft pedal
    EXPECT_FLOAT_EQ(voice(*engine, 2).gain, 1.0f);      // the soft pedal is up again
}

// The bend is limited to 12 semitones either way; 1.5 passes unchanged.
TEST(Events, PitchBendIsLimitedToAnOctave)
{
    auto engine = makeEngine();
    for (const auto& [sent, kept] : { std::pair{ 20.0f, 12.0f }, std::pair{ -13.0f, -12.0f }, std::pair{ 1.5f, 1.5f } })
    {
        engine->setPitchBend(sent);
        EXPECT_EQ(Inspect::pitchBend(*engine), kept);
    }
}

// Hammer and key-release noises share one counter that picks the sample. The sequence 1, 2, 0, 1
// steps through three samples, starting at the second.
TEST(HammerNoises, RotateOverNoteOnsAndKeyReleases)
{
    auto engine = makeEngine();
    const auto& hammers = engine->hammerSamples;
    const auto& noises = Inspect::noiseVoices(*engine);

    engine->noteOn(60, 0.8f);  // entry 1
    engine->noteOff(60);       // entry 2
    engine->noteOn(72, 0.8f);  // entry 0
    engine->noteOn(74, 0.8f);  // entry 1
    const size_t expected[] = { 1, 2, 0, 1 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(noises[i].buffer, hammers[expected[i]]) << i;
        EXPECT_EQ(noises[i].kind, NoiseKind::Hammer);
    }
}

// Panning is equal-power: a pan of -0.3 gives the left side a 0.65 share, so gain times
// sqrt(0.65). The A0 hammer's increment is the sample's rate over 48 kHz times 0.92. Noise 2 is
// the key release of C8, with the same pan but its own gain and rate.
TEST(HammerNoises, GainPanAndRateFollowKeyAndVelocity)
{
    auto engine = makeEngine();
    engine->noteOn(21, 1.0f);
    engine->noteOn(108, 0.5f);
    engine->noteOff(108);
    const auto& noises = Inspect::noiseVoices(*engine);
    const auto& hammer = *engine->hammerSamples[1];

    // A0 at full velocity: gain 0.5, pan -0.3, rate 0.92.
    EXPECT_NEAR(noises[0].gainLeft, 0.5f * std::sqrt(0.65f), 1e-6f);
    EXPECT_NEAR(noises[0].gainRight, 0.5f * std::sqrt(0.35f), 1e-6f);
    EXPECT_NEAR(noises[0].increment, hammer.sampleRate / 48000.0 * 0.92, 1e-6);
    // C8 at 0.5: gain 0.171861, pan 0.3, rate 1.21.
    EXPECT_NEAR(noises[1].gainRight, 0.171861f * std::sqrt(0.65f), 1e-6f);
    EXPECT_NEAR(noises[1].increment, 1.21, 1e-6);
    // Its key release: 0.065, same pan, rate 1.12.
    EXPECT_NEAR(noises[2].gainLeft, 0.065f * std::sqrt(0.35f), 1e-6f);
    EXPECT_NEAR(noises[2].increment, 1.12, 1e-9);
}

// The same key data goes into every strike, so only note and velocity differ. Gain must rise with
// velocity and fall an octave up, while the playback rate rises an octave up.
TEST(HammerNoises, LouderWithVelocityAndInTheBass)
{
    const auto& key = TestSounds::shared().keys[60];
    const NoteOnContext context;
    for (const int note : { 21, 48, 84 })
    {
        float previous = 0.0f;
        for (const float velocity : { 0.02f, 0.2f, 0.5f, 0.8f, 1.0f })
        {
            const auto strike = strikeNote(note, velocity, key, context);
            EXPECT_GT(strike.hammerGain, previous) << note << " " << velocity;
            previous = strike.hammerGain;
            EXPECT_GT(strike.hammerGain, strikeNote(note + 12, velocity, key, context).hammerGain) << note;
            EXPECT_LT(strike.hammerRate, strikeNote(note + 12, velocity, key, context).hammerRate) << note;
        }
    }
}

TEST(HammerNoises, OneKeyReleaseNoisePerCall)
{
    auto engine = makeEngine();
    engine->noteOn(60, 0.8f);
    engine->noteOn(60, 0.8f); // two voices of one note, only the new one held by the key
    // Copying voice 1 over voice 0 makes two key-held voices of one note. A single note-off still
    // starts just one release noise, so the count of active noises is two hammers plus one
    // release.
    Inspect::voices(*engine)[0] = voice(*engine, 1); // now both are
    const int counter = Inspect::noiseCounter(*engine);
    engine->noteOff(60);
    EXPECT_EQ(Inspect::noiseCounter(*engine), counter + 1);
    engine->noteOff(60); // nothing held any more: silent
    EXPECT_EQ(Inspect::noiseCounter(*engine), counter + 1);
    EXPECT_EQ(activeNoises(*engine), 3);
}

// With no hammer or pedal-down samples, no noise voice starts, but the counter still advances.
TEST(HammerNoises, NoHammerSamplesSkipsTheNoiseButCounts)
{
    auto engine = makeEngine();
    engine->hammerSamples.clear();
    engine->pedalDownSample = nullptr;
    engine->noteOn(60, 0.8f);
    engine->setSustain(true, 1.0f);
    EXPECT_EQ(activeNoises(*engine), 0);
    EXPECT_EQ(Inspect::noiseCounter(*engine), 1);
}

// Note 62 goes from pedal-held to releasing, is caught again because its level is still above
// 0.15, and ends up releasing once the pedal is up. Releasing keys show 0; a key that is down
// shows only KeyHeld, even with the pedal down.
TEST(KeyDisplay, HeldPedalHeldFadingAndReleasing)
{
    auto engine = makeEngine();
    engine->noteOn(60, 0.8f); // held
    engine->noteOn(62, 0.8f);
    engine->setSustain(true, 1.0f);
    engine->noteOff(62);      // pedal-held
    engine->setSustain(false, 0.0f);
    engine->setSustain(true, 1.0f); // 62 releasing, caught again above 0.15
    engine->setSustain(false, 0.0f);
    engine->noteOn(64, 0.8f);
    engine->noteOn(64, 0.8f); // one fading, one held
    engine->noteOn(65, 0.8f);
    engine->noteOff(65); // releasing only

    EXPECT_EQ(engine->keyStates[60].load(), KeyHeld);
    EXPECT_EQ(engine->keyStates[62].load(), 0);
    EXPECT_EQ(engine->keyStates[64].load(), KeyHeld);
    EXPECT_EQ(engine->keyStates[65].load(), 0);

    engine->setSustain(true, 1.0f);
    EXPECT_EQ(engine->keyStates[60].load(), KeyHeld);
    EXPECT_EQ(engine->keyStates[65].load(), KeyPedalHeld);
    EXPECT_EQ(engine->keyStates[62].load(), KeyPedalHeld);

    // A held and a pedal-held voice of one note show both bits.
    auto& fading = Inspect::voices(*engine)[size_t(voiceOf(*engine, 64, true))];
    fading = voice(*engine, voiceOf(*engine, 64));
    fading.liftKey(true);
    engine->noteOff(66); // republishes
    EXPECT_EQ(engine->keyStates[64].load(), KeyHeld | KeyPedalHeld);

    // Voices that end by themselves leave the display at the next render.
    engine->allNotesOff();
    EXPECT_EQ(engine->keyStates[60].load(), 0);
}

// The voice was sustained from its start, but lifting the pedal drops that hold; after the
// note-off it is plain releasing and shows 0.
TEST(KeyDisplay, ANoteStartedUnderThePedalShowsReleasingOnceBothHaveLetGo)
{
    auto engine = makeEngine();
    engine->setSustain(true, 1.0f);
    engine->noteOn(60, 0.8f);
    engine->setSustain(false, 0.0f);
    EXPECT_EQ(engine->keyStates[60].load(), KeyHeld);
    engine->noteOff(60);
    EXPECT_TRUE(voice(*engine, 0).isReleasing());
    EXPECT_EQ(engine->keyStates[60].load(), 0) << "released, not held by a pedal that is up";
}

// The first voice fades when note 60 is struck again, so the display follows the new voice:
// KeyHeld, and then KeyPedalHeld after its note-off with the pedal down. Rendering the whole test
// sound ends every voice, and render clears the key's state.
TEST(KeyDisplay, ClearedWhenAVoiceEndsInRender)
{
    auto engine = makeEngine();
    engine->noteOn(60, 0.8f);
    engine->setSustain(true, 1.0f);
    engine->noteOff(60);
    engine->noteOn(60, 0.8f); // the sustained voice fades
    EXPECT_EQ(engine->keyStates[60].load(), KeyHeld);
    engine->noteOff(60);
    EXPECT_EQ(engine->keyStates[60].load(), KeyPedalHeld);
    const int soundLength = int(TestSounds::shared().seconds * 48000.0);
    render(*engine, soundLength);
    EXPECT_EQ(engine->activeVoiceCount(), 0);
    EXPECT_EQ(engine->keyStates[60].load(), 0);
}

} // namespace
} // namespace tesk
