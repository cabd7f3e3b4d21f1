#pragma once

#include "samples/SampleBuffer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tesk::convert
{

// A note must ring out within its recording; a noise (key release, hammer, pedal) is short anyway.
enum class SoundKind
{
    note,
    noise
};

// One recording decoded and shaped for the set: DC offset and rumble removed, cut at its onset
// with a short faded lead-in, its tail ended with a fade, at its recorded level. A note whose
// recording stops while it still sounds is refused. Throws a ConversionError naming `name`.
juce::AudioBuffer<float> shapeRecording(juce::AudioFormatManager& formats,
                                        std::unique_ptr<juce::InputStream> stream, const juce::String& name,
                                        SoundKind kind);
juce::AudioBuffer<float> shapeRecording(juce::AudioFormatManager& formats, const juce::File& file,
                                        SoundKind kind);

// The whole way from one recording's bytes to the sound the set stores, at `gain` times its recorded
// level: what the set does to each file, apart from bringing the layers of a root to one length.
std::shared_ptr<SampleBuffer> convertRecording(const void* data, size_t size, SoundKind kind, float gain);

} // namespace tesk::convert
