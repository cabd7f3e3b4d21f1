#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tesk
{

// JUCE's WAV and AIFF readers copy frames through a buffer of 5760 bytes, a whole number of frames
// at a time: a frame larger than that (a header claiming a sample size of thousands of bits, or
// thousands of channels) gives zero frames a pass, and the read loops forever. No real recording
// comes near: more than 64 bits a value, or such a frame, is a damaged header.
inline bool hasReadableFrames(const juce::AudioFormatReader& reader) noexcept
{
    constexpr juce::int64 largestFrameBytes = 480 * 3 * 4;
    return reader.bitsPerSample >= 1 && reader.bitsPerSample <= 64 &&
           juce::int64(reader.numChannels) * reader.bitsPerSample / 8 <= largestFrameBytes;
}

} // namespace tesk
