#pragma once

#include "samples/SampleBuffer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tesk
{

class SetFolder;

// Reads a sound file into a peak-normalised 16-bit buffer whose gain restores the file's level.
// Gives an empty pointer, silently, for a missing file, a directory, a file no registered format
// can open, or one of 8 frames or fewer.
std::shared_ptr<SampleBuffer> loadWavSample(juce::AudioFormatManager& formats, const juce::File& file,
                                            int rootNote);

// Reads a plain 16-bit WAV file of a set whose levels are written beside it: its frames as they
// are, each step worth `level`. Only the first `holdAtMost` frames are read into memory; a longer
// sound carries where the rest is read from as it plays. Gives an empty pointer, silently, for a
// file that is not a plain 16-bit WAV of more than 8 frames; the caller then reads it as any other.
// `folder`, when given, is the held folder the file lies in: the file is read through it, and a
// long sound streams from it.
std::shared_ptr<SampleBuffer> loadLeveledSample(const juce::File& file, int rootNote, float level,
                                                int32_t holdAtMost,
                                                const std::shared_ptr<const SetFolder>& folder = {});

} // namespace tesk
