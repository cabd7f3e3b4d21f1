#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tesk::convert
{

// What the noise filtering changes in a sound, measured over its whole length and both channels.
struct SoundMeasure
{
    double seconds = 0.0;
    double peakDb = 0.0;
    double rmsDb = 0.0;
    // RMS of what lies under the rumble cutoff (20 Hz), taken through the mirror of the high-pass
    // the set is filtered with: JUCE's second-order Butterworth low-pass run twice.
    double belowCutoffDb = 0.0;
    double dcOffset = 0.0; // the mean value
};

SoundMeasure measureSound(const juce::AudioBuffer<float>& audio);

// A set file or a recording as played: a file with a line in the levels.txt beside it is scaled by
// its gain. Throws a ConversionError for a file that cannot be read.
juce::AudioBuffer<float> readAtPlayedLevel(const juce::File& file);

} // namespace tesk::convert
