#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tesk::convert
{

// A writer onto `stream` in JUCE 7's and JUCE 8's ways alike; 32-bit WAV is floating point,
// narrower is PCM. Null when the format cannot write that layout.
std::unique_ptr<juce::AudioFormatWriter> createWriter(juce::AudioFormat& format,
                                                      std::unique_ptr<juce::OutputStream> stream,
                                                      double sampleRate, int channels, int bitsPerSample);

// Writes a whole buffer in a format JUCE writes. Throws a ConversionError when the file cannot be
// written.
void writeAudioFile(juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                    double sampleRate, int bitsPerSample);

// A WAV file of 16 or 24-bit PCM, or 32-bit floating point.
void writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
              int bitsPerSample);

} // namespace tesk::convert
