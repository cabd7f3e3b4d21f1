#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tesk::convert
{

// Writes a whole buffer in a format JUCE writes. Throws a ConversionError when the file cannot be
// written.
void writeAudioFile(juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                    double sampleRate, int bitsPerSample);

// A WAV file of 16 or 24-bit PCM, or 32-bit floating point.
void writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
              int bitsPerSample);

} // namespace tesk::convert
