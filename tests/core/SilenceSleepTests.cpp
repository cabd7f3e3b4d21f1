// An instance that sleeps through silence sounds, sample for sample and bit for bit, like one that
// works through it: both set their decayed tails to zero at the same sample, and the sleeping one
// wakes on a note, a controller or a parameter change with every ramp and phase where working
// would have left it.
#include "core/TeskPianoProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace tesk
{
namespace
{

constexpr double sampleRate = 48000.0;
// Not a power of two, so that events, ramps and the start of sleep fall anywhere in a block.
constexpr int blockSize = 300;

// Two instances given the same blocks, MIDI and parameter changes; only one of them may sleep.
struct Twins
{
    TeskPianoProcessor sleeping, working;
    juce::AudioBuffer<float> sleepingOut{2, blockSize}, workingOut{2, blockSize};
    long long played = 0;        // samples
    int blocksBegunAsleep = 0;   // blocks the sleeping instance started with nothing to do
    int blocksAsleepNotZero = 0; // of those, blocks whose output was anything but exact zeros
    std::string firstDifference;

    Twins()
    {
        working.engine.setSleeping(false);
        for (auto* processor : {&sleeping, &working})
            processor->prepareToPlay(sampleRate, blockSize);
    }

    void setParameter(const char* id, float plainValue)
    {
        for (auto* processor : {&sleeping, &working})
        {
            auto* parameter = processor->apvts.getParameter(id);
            ASSERT_NE(parameter, nullptr) << id;
            parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
        }
    }

    void selectProgram(int index)
    {
        for (auto* processor : {&sleeping, &working})
            processor->setCurrentProgram(index);
    }

    // One block in both, with these events (positions within the block).
    void play(const juce::MidiBuffer& midi = {})
    {
        const bool asleep = sleeping.engine.isSilent();
        blocksBegunAsleep += asleep ? 1 : 0;
        auto sleepingMidi = midi, workingMidi = midi;
        sleeping.processBlock(sleepingOut, sleepingMidi);
        working.processBlock(workingOut, workingMidi);

        for (int channel = 0; channel < 2; ++channel)
        {
            const float* s = sleepingOut.getReadPointer(channel);
            const float* w = workingOut.getReadPointer(channel);
            if (asleep && sleeping.engine.isSilent())
                for (int i = 0; i < blockSize; ++i)
                    if (!(s[i] == 0.0f && !std::signbit(s[i])))
                    {
                        ++blocksAsleepNotZero;
                        break;
                    }
            if (!firstDifference.empty() || std::memcmp(s, w, sizeof(float) * size_t(blockSize)) == 0)
                continue;
            for (int i = 0; i < blockSize; ++i)
                if (std::memcmp(s + i, w + i, sizeof(float)) != 0)
                {
                    std::ostringstream text;
                    text.precision(9);
                    text << "first difference at sample " << played + i << " (channel " << channel << "): slept "
                         << s[i] << ", worked through " << w[i];
                    firstDifference = text.str();
                    break;
                }
        }
        played += blockSize;
    }

    void play(double seconds)
    {
        const auto blocks = static_cast<int>(std::ceil(seconds * sampleRate / blockSize));
        for (int i = 0; i < blocks; ++i)
            play();
    }

    // Plays on until the sleeping instance is silent: true when it got there within maxSeconds,
    // and the other one got there at the same block.
    bool playUntilSilent(double maxSeconds = 30.0)
    {
        for (int i = 0; i < static_cast<int>(maxSeconds * sampleRate / blockSize); ++i)
        {
            if (sleeping.engine.isSilent())
                return working.engine.isSilent();
            play();
        }
        return false;
    }

    // The peak of the last block, both channels.
    float lastPeak() const
    {
        return std::max(sleepingOut.getMagnitude(0, 0, blockSize), sleepingOut.getMagnitude(1, 0, blockSize));
    }
};

juce::MidiBuffer eventAt(const juce::MidiMessage& message, int position)
{
    juce::MidiBuffer midi;
    midi.addEvent(message, position);
    return midi;
}

// A note that sounds for `seconds`, struck `position` samples into the next block.
void playNote(Twins& twins, int note, double seconds, int position = 137)
{
    twins.play(eventAt(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), position));
    twins.play();
    EXPECT_GT(twins.lastPeak(), 1.0e-3f) << "the note sounds";
    twins.play(seconds);
    twins.play(eventAt(juce::MidiMessage::noteOff(1, note), 11));
}

TEST(SleepThroughSilence, BothInstancesReachTheSameExactSilenceAndTheSleepingOneWritesZeros)
{
    Twins twins;
    EXPECT_TRUE(twins.sleeping.engine.isSilent()) << "a prepared instance has nothing to play";
    playNote(twins, 60, 0.4);
    EXPECT_FALSE(twins.sleeping.engine.isSilent());
    ASSERT_TRUE(twins.playUntilSilent()) << "the tails never settled, or not in both at once";
    const int before = twins.blocksBegunAsleep;
    twins.play(2.0);
    EXPECT_GE(twins.blocksBegunAsleep - before, static_cast<int>(2.0 * sampleRate / blockSize));
    EXPECT_EQ(twins.blocksAsleepNotZero, 0);
    EXPECT_EQ(twins.firstDifference, "");
}

TEST(SleepThroughSilence, WakesByANoteWithItsFirstSampleAsIfItHadNeverSlept)
{
    Twins twins;
    playNote(twins, 60, 0.4);
    ASSERT_TRUE(twins.playUntilSilent());
    twins.play(1.3);
    for (const int note : {64, 31, 96})
    {
        SCOPED_TRACE(note);
        const int asleepBefore = twins.blocksBegunAsleep;
        playNote(twins, note, 0.25, 1 + note);
        EXPECT_EQ(twins.blocksBegunAsleep, asleepBefore + 1) << "asleep until the note";
        ASSERT_TRUE(twins.playUntilSilent());
        twins.play(0.7);
    }
    EXPECT_EQ(twins.blocksAsleepNotZero, 0);
    EXPECT_EQ(twins.firstDifference, "");
}

TEST(SleepThroughSilence, WakesByControllersAsIfItHadNeverSlept)
{
    Twins twins;
    playNote(twins, 60, 0.3);
    ASSERT_TRUE(twins.playUntilSilent());
    twins.play(0.5);

    // The sustain pedal's noise wakes it; lifting the pedal plays the other noise.
    twins.play(eventAt(juce::MidiMessage::controllerEvent(1, 64, 127), 200));
    EXPECT_FALSE(twins.sleeping.engine.isSilent()) << "the pedal-down noise sounds";
    twins.play(0.4);
    twins.play(eventAt(juce::MidiMessage::controllerEvent(1, 64, 0), 20));
    ASSERT_TRUE(twins.playUntilSilent());
    twins.play(0.5);

    // Controllers that make no sound of their own move the smoothers (the modulation wheel is the
    // dynamics, the expression controller the level) and the bend; a note struck while they still
    // ramp plays with what working through the silence would have left.
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 12000), 40);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 10), 50);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 11, 70), 60);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 67, 127), 70);
    twins.play(midi);
    EXPECT_TRUE(twins.sleeping.engine.isSilent()) << "nothing sounds yet";
    twins.play(eventAt(juce::MidiMessage::controllerEvent(1, 1, 120), 3));
    playNote(twins, 67, 0.3, 9); // 0.2 ms after the wheel moved: dynamics is ramping
    ASSERT_TRUE(twins.playUntilSilent());
    twins.play(eventAt(juce::MidiMessage::controllerEvent(1, 121, 0), 5));
    twins.play(0.3);
    playNote(twins, 55, 0.2);
    ASSERT_TRUE(twins.playUntilSilent());

    EXPECT_EQ(twins.blocksAsleepNotZero, 0);
    EXPECT_EQ(twins.firstDifference, "");
}

TEST(SleepThroughSilence, ParameterChangesWhileAsleepLeaveEveryRampAsWorkingWould)
{
    Twins twins;
    playNote(twins, 60, 0.3);
    ASSERT_TRUE(twins.playUntilSilent());
    twins.play(0.4);

    // Levels (20 ms ramps), the room (the reverb's own 10 ms ramps) and a program's voicing (60 ms
    // ramps) change while it sleeps; a note comes while they still ramp.
    twins.setParameter("vol", -9.0f);
    twins.setParameter("reverb", 0.95f);
    twins.setParameter("character", 0.15f);
    twins.setParameter("pan", 0.6f);
    twins.play();
    EXPECT_TRUE(twins.sleeping.engine.isSilent()) << "a parameter change alone makes no sound";
    twins.selectProgram(4);
    twins.play();
    twins.play();
    playNote(twins, 62, 0.3, 40);
    ASSERT_TRUE(twins.playUntilSilent());

    // Changes that have long finished ramping when the next note comes.
    twins.setParameter("vol", 3.0f);
    twins.setParameter("ribbon_on", 0.0f);
    twins.setParameter("tightness", 0.9f);
    twins.selectProgram(7);
    twins.play(1.0);
    EXPECT_TRUE(twins.sleeping.engine.isSilent());
    playNote(twins, 48, 0.3);
    ASSERT_TRUE(twins.playUntilSilent());

    EXPECT_GT(twins.blocksBegunAsleep, static_cast<int>(1.4 * sampleRate / blockSize));
    EXPECT_EQ(twins.blocksAsleepNotZero, 0);
    EXPECT_EQ(twins.firstDifference, "");
}

} // namespace
} // namespace tesk
