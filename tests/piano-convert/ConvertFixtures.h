#pragma once

#include "support/Levels.h"
#include "support/ScopedTempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace tesk::test
{

// A struck string, small enough for fixtures: `silence` seconds of nothing, then a 220 Hz tone at
// `peak` decaying by a factor e every `decay` seconds, for `seconds` in all. Left and right differ
// a little, like a stereo recording.
juce::AudioBuffer<float> makeStruckTone(double seconds, double silence, float peak, double decay,
                                        double sampleRate = 48000.0);

// The fake recordings' levels: each velocity layer 1.5 dB louder than the one below, layer 14
// peaking at -6 dBFS; the key-release noises rising from 0.3 at A0 to 0.7 at C8.
float fakeLayerPeak(int layer);
float fakeReleasePeak(int key);

// The pedal-down recording carries a DC offset of this much and a 6 Hz rumble as loud, under the
// 44.1 kHz tone, which the conversion must take out.
constexpr float fakePedalOffset = 0.05f;

// Writes a folder laid out like the unpacked recordings, all made of struck tones: the 30 roots in
// each of `layers` as Ogg Vorbis, the 88 key-release noises rel1 … rel88 (Ogg Vorbis), and the
// pedal noises as 44.1 kHz WAV files named `pedalExtension` (".wav", or ".mp3" for a stand-in of
// the MP3 files that only a WAV reader reads). `decayScale` stretches the notes: 1 makes every
// note shorter than the instrument holds in memory, 5 or more long enough to stream.
void writeFakeRecordings(const juce::File& folder, const std::vector<int>& layers,
                         const juce::String& pedalExtension = ".wav", double decayScale = 1.0);

// Fake recordings in a temporary folder of their own, in three velocity layers.
struct FakeRecordings
{
    static constexpr int softLayer = 6;
    static constexpr int middleLayer = 10;
    static constexpr int hardLayer = 14;

    ScopedTempFolder folder;

    FakeRecordings();
    juce::File operator/(const juce::String& child) const { return folder / child; }
};

// A whole file as floats, read with JUCE's basic formats.
juce::AudioBuffer<float> readWhole(const juce::File& file, double* sampleRate = nullptr);

} // namespace tesk::test
