#pragma once

#include <juce_core/juce_core.h>

namespace tesk
{

// What a WAV file holds when it is a plain one: a RIFF header, a format chunk and the audio, with
// nothing between them but padding, as the instrument's own sets are written. Only such a file is read in place and streamed; any
// other is read whole through the screening loader.
struct PlainWav
{
    bool isPlain = false;
    juce::int64 audioBytes = 0; // the audio bytes actually in the file, however many the header claims
};

// Looks at the chunk headers only (a few reads, no audio).
PlainWav inspectPlainWav(const juce::File& file);

} // namespace tesk
