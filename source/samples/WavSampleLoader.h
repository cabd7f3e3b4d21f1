#pragma once

#include "samples/SampleBuffer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tesk
{

// Reads a sound file into a peak-normalised 16-bit buffer whose gain restores the file's level.
// Gives an empty pointer, silently, for a missing file, a directory, a file no registered format
// can open, or one of 8 frames or fewer.
std::shared_ptr<SampleBuffer> loadWavSample(juce::AudioFormatManager& formats, const juce::File& file,
                                            int rootNote);

} // namespace tesk
