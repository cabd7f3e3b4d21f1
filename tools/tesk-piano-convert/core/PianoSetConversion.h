#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <vector>

namespace tesk::convert
{

// Where the recordings are and how they become the instrument's files.
struct ConversionSettings
{
    // One folder holding the note recordings named like "C4v6.ogg" and "D#1v6.ogg", the pedal
    // recordings "pedalD1.*" and "pedalU1.*", and the key-release recordings "relN.ogg".
    juce::File recordings;
    // The recorded velocity layers (1 … 16) to install, softest first: they become _v1, _v2, ….
    std::vector<int> layers;
    // One gain for every note, so the loudness ratios between keys and layers stay as recorded.
    float noteGainDb = 0.0f;
    // One gain for every key-release sound, so their ratios between keys stay as recorded.
    float releaseGainDb = 0.0f;
    // Created by the conversion; it must not exist yet.
    juce::File into;
};

// The recordings' name for a key: "A0", "C4", "D#1", "F#7".
juce::String recordingNoteName(int midiNote);

// The file a note recording of one velocity layer is read from ("C4v6.ogg").
juce::File noteRecording(const juce::File& recordings, int midiNote, int layer);

// The key-release recording of a key: "relN.ogg" counts the keys from A0 (rel1, MIDI 21) to C8
// (rel88, MIDI 108).
juce::File releaseRecording(const juce::File& recordings, int midiNote);

// Writes the instrument's files, levels.txt and CREDITS.txt, telling `progress` each file's name as
// it is written. Everything is written into a scratch folder beside
// `into` and moved into place only when complete, so a failure (a ConversionError naming the file
// at fault, thrown on) leaves nothing behind.
void convertPianoSet(const ConversionSettings& settings,
                     const std::function<void(const juce::String&)>& progress);

// The attribution the recordings' licence asks for, written as CREDITS.txt beside the files.
juce::String creditsText();

} // namespace tesk::convert
