#pragma once

#include "ConversionError.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tesk::convert
{

// A writer onto `stream` in JUCE 7's and JUCE 8's ways alike; 32-bit WAV is floating point,
// narrower is PCM. Null when the format cannot write that layout.
std::unique_ptr<juce::AudioFormatWriter> createWriter(juce::AudioFormat& format,
                                                      std::unique_ptr<juce::OutputStream> stream,
                                                      double sampleRate, int channels, int bitsPerSample);

// A writer onto a new `file` (one already there is replaced). Throws a ConversionError when the file
// or the writer cannot be opened.
std::unique_ptr<juce::AudioFormatWriter> openWriter(juce::AudioFormat& format, const juce::File& file,
                                                    double sampleRate, int channels, int bitsPerSample);

// The error for a file that cannot be written.
ConversionError cannotWrite(const juce::File& file);

// Writes a whole buffer in a format JUCE writes. Throws a ConversionError when the file cannot be
// written.
void writeAudioFile(juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                    double sampleRate, int bitsPerSample);

// A WAV file of 16 or 24-bit PCM, or 32-bit floating point.
void writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
              int bitsPerSample);

} // namespace tesk::convert
