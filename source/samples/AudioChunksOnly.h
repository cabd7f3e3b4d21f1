#pragma once

#include <juce_core/juce_core.h>

namespace tesk
{

// A sample file is read for its sound alone. JUCE's WAV and AIFF readers also parse every metadata
// chunk they know (loops, cue points, markers, instrument and broadcast data, iXML text) and take
// the sizes and counts written there on trust: a few crafted bytes make them allocate and walk
// gigabytes, or read past the end of a buffer. So the readers are handed a copy of the file that
// keeps only its format chunk and its audio chunk.
struct AudioChunksOnly
{
    enum class Container
    {
        other, // neither WAV nor AIFF: read as it is
        wav,   // RIFF or RF64 holding WAVE
        aiff   // FORM holding AIFF or AIFC
    };

    Container container = Container::other;

    // For WAV and AIFF, a file of the same kind holding the format chunk first and then the audio,
    // cut to the bytes actually present. Empty when the container lacks either chunk.
    juce::MemoryBlock file;
};

// Reads only the first bytes of a file that is neither WAV nor AIFF. A file too large for any
// buffer to hold is reported as a damaged container of its kind.
AudioChunksOnly readAudioChunksOnly(const juce::File& file);

// The same for a file already in memory (one too short for a container's header is "other").
AudioChunksOnly screenAudioChunks(const juce::MemoryBlock& bytes);

} // namespace tesk
