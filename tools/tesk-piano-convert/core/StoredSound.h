#pragma once

#include "samples/SampleBuffer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tesk::convert
{

// A sound as the set stores it: two channels of 16-bit values peak-normalised by the instrument's
// own tesk::makeNormalisedBuffer, so the values in the file are the ones the instrument would
// compute itself, and the gain of one step that plays them back at the sound's level.
std::shared_ptr<SampleBuffer> storeSound(const juce::AudioBuffer<float>& audio, int rootNote);

// Writes the values as a 16-bit PCM stereo WAV file at the set's rate, bit for bit. Throws a
// ConversionError when the file cannot be written.
void writeStoredSound(const juce::File& file, const SampleBuffer& sound);

} // namespace tesk::convert
