#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tesk::test
{

// A long, dense, deterministic performance: overlapping notes across the whole keyboard at all
// velocities, the three pedals (including half-pedal depths), pitch bends, wheel and expression
// moves, resets and all-notes-off. Every note that starts is also released before the end.
struct Performance
{
    juce::MidiBuffer midi;    // sample positions from the start of the performance
    std::vector<int> presets; // preset to apply before each second, index by second
    int lengthInSamples = 0;
    int noteCount = 0;
};

Performance makeDensePerformance(double sampleRate, double seconds, juce::int64 seed);

// Splits the performance into host-sized blocks (positions relative to each block).
juce::MidiBuffer eventsInBlock(const juce::MidiBuffer& all, int blockStart, int blockSize);

} // namespace tesk::test
