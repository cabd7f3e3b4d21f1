/*
 * Reads a Standard MIDI File into one time-sorted sequence of channel events, with timestamps in
 * seconds.
 */
#include "MidiInput.h"

#include "Failure.h"

namespace tesk::render
{

MidiPerformance readMidiFile(const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    if (!file.existsAsFile())
        throw Failure("MIDI file not found: " + path);

    juce::FileInputStream stream(file);
    juce::MidiFile midiFile;
    if (!stream.openedOk())
        throw Failure("cannot read " + path);
    if (!midiFile.readFrom(stream, false))
        throw Failure("not a Standard MIDI File: " + path);

    // Converts before the meta events are dropped below, so the file's tempo changes still shape
    // the timing.
    midiFile.convertTimestampTicksToSeconds();

    MidiPerformance performance;
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        for (const auto* holder : *midiFile.getTrack(track))
            if (!holder->message.isMetaEvent() && !holder->message.isSysEx())
                performance.events.addEvent(holder->message);

    if (performance.events.getNumEvents() == 0)
        throw Failure("the MIDI file has no notes or controllers to play: " + path);

    // Tracks are appended one after another, so sorting is what merges them into time order.
    // getEndTime then gives the latest timestamp.
    performance.events.sort();
    performance.lastEventSeconds = performance.events.getEndTime();
    return performance;
}

} // namespace tesk::render
