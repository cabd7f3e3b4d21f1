/*
 * Builds a seeded random MIDI performance, the same for the same seed and arguments, and cuts it
 * into per-block buffers. Each loop pass places a chord, maybe one controller move, then advances
 * time.
 */
#include "support/Performance.h"

namespace tesk::test
{

Performance makeDensePerformance(double sampleRate, double seconds, juce::int64 seed)
{
    juce::Random random(seed);
    Performance performance;
    const int total = static_cast<int>(sampleRate * seconds);
    performance.lengthInSamples = total;

    // Converts seconds to a sample index clamped to [0, total - 1]: at 48000 Hz, 1.5 s gives
    // 72000.
    const auto at = [&](double time) { return juce::jlimit(0, total - 1, static_cast<int>(time * sampleRate)); };
    // The last two seconds only release: every note ends within the performance.
    const double playableSeconds = seconds - 2.0;

    double time = 0.0;
    while (time < playableSeconds)
    {
        const int chordSize = 1 + random.nextInt(6);
        for (int i = 0; i < chordSize; ++i)
        {
            // Keys 21 to 108, velocities 1 to 127, lengths 0.02 s to 1.52 s; note-offs past the
            // playable span are pulled back to its end.
            const int note = 21 + random.nextInt(88);
            const auto velocity = static_cast<juce::uint8>(1 + random.nextInt(127));
            const double length = 0.02 + random.nextDouble() * 1.5;
            performance.midi.addEvent(juce::MidiMessage::noteOn(1, note, velocity), at(time));
            performance.midi.addEvent(juce::MidiMessage::noteOff(1, note), at(juce::jmin(time + length, playableSeconds)));
            ++performance.noteCount;
        }

        // One roll picks at most one controller: sustain 15%, 66 and 67 5% each, pitch wheel 7%, 1
        // and 11 4% each, 123 and 121 0.5% each, nothing otherwise.
        const double roll = random.nextDouble();
        if (roll < 0.15)
            performance.midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, random.nextInt(128)), at(time));
        else if (roll < 0.20)
            performance.midi.addEvent(juce::MidiMessage::controllerEvent(1, 66, random.nextBool() ? 127 : 0), at(time));
        else if (roll < 0.25)
            performance.midi.addEvent(juce::MidiMessage::controllerEvent(1, 67, random.nextBool() ? 127 : 0), at(time));
        else if (roll < 0.32)
            performance.midi.addEvent(juce::MidiMessage::pitchWheel(1, random.nextInt(16384)), at(time));
        else if (roll < 0.36)
            performance.midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, random.nextInt(128)), at(time));
        else if (roll < 0.40)
            performance.midi.addEvent(juce::MidiMessage::controllerEvent(1, 11, 40 + random.nextInt(88)), at(time));
        else if (roll < 0.405)
            performance.midi.addEvent(juce::MidiMessage::controllerEvent(1, 123, 0), at(time));
        else if (roll < 0.41)
            performance.midi.addEvent(juce::MidiMessage::controllerEvent(1, 121, 0), at(time));

        // Steps of 0 to 60 ms against notes up to 1.52 s long make neighbouring chords overlap.
        time += random.nextDouble() * 0.06;
    }

    // Release everything: pedals up, wheel centred.
    const int releaseAt = at(playableSeconds);
    for (const int pedal : {64, 66, 67})
        performance.midi.addEvent(juce::MidiMessage::controllerEvent(1, pedal, 0), releaseAt);
    performance.midi.addEvent(juce::MidiMessage::pitchWheel(1, 8192), releaseAt);

    // One preset index, 0 to 9, per whole second; a fractional last second gets none.
    for (int second = 0; second < static_cast<int>(seconds); ++second)
        performance.presets.push_back(random.nextInt(10));

    return performance;
}

juce::MidiBuffer eventsInBlock(const juce::MidiBuffer& all, int blockStart, int blockSize)
{
    juce::MidiBuffer block;
    // Starts at the first event at or after blockStart and stops at the first one past the block:
    // with blockStart 512 and size 256, an event at 600 lands at 88.
    for (auto it = all.findNextSamplePosition(blockStart); it != all.cend(); ++it)
    {
        const auto event = *it;
        if (event.samplePosition >= blockStart + blockSize)
            break;
        block.addEvent(event.getMessage(), event.samplePosition - blockStart);
    }
    return block;
}

} // namespace tesk::test
