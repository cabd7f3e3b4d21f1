#pragma once

#include "support/Levels.h"
#include "support/ScopedTempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tesk::test
{

// A struck string, small enough for fixtures: `silence` seconds of nothing, then a 220 Hz tone at
// `peak` decaying by a factor e every `decay` seconds, for `seconds` in all. Left and right differ
// a little, like a stereo recording.
juce::AudioBuffer<float> makeStruckTone(double seconds, double silence, float peak, double decay,
                                        double sampleRate = 48000.0);

// A folder laid out like the unpacked recordings, all made of struck tones: the 30 roots in two
// velocity layers (6 quieter than 14 by `layerRatioDb`) as Ogg Vorbis, three key-release noises,
// and the pedal noises as 44.1 kHz WAV files.
struct FakeRecordings
{
    static constexpr int softLayer = 6;
    static constexpr int hardLayer = 14;
    static constexpr float hardPeak = 0.5f;
    static constexpr float layerRatioDb = 12.0f;

    ScopedTempFolder folder;

    FakeRecordings();
    juce::File operator/(const juce::String& child) const { return folder / child; }
};

// A whole file as floats, read with JUCE's basic formats.
juce::AudioBuffer<float> readWhole(const juce::File& file, double* sampleRate = nullptr);

} // namespace tesk::test
