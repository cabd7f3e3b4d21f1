#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tesk::render
{

// The channel events of a Standard MIDI File, all tracks merged, timed in seconds.
struct MidiPerformance
{
    juce::MidiMessageSequence events;
    double lastEventSeconds = 0.0;
};

// Reads a file as it is written: note-offs stay where the file puts them (JUCE would otherwise add
// its own before every re-struck note). Meta events and system-exclusive data are dropped.
// Throws Failure when the file is missing, is not a MIDI file or holds no channel events.
MidiPerformance readMidiFile(const juce::File& file);

} // namespace tesk::render
