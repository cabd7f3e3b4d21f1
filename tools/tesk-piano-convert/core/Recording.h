#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tesk::convert
{

// Every sound of the set is stored at this rate; recordings at another rate are resampled.
constexpr double setSampleRate = 48000.0;

// One recording in memory: always two channels (a mono file is doubled) at the set's rate.
struct Recording
{
    juce::AudioBuffer<float> audio;

    int frames() const noexcept { return audio.getNumSamples(); }
};

// Reads a whole recording with JUCE's readers. Throws a ConversionError naming the file when it is
// missing, no reader takes it, it holds fewer frames than its header promises (a truncated
// download) or it decodes to values that are not finite.
Recording readRecording(juce::AudioFormatManager& formats, const juce::File& file);

// The same for a recording already in memory or on any stream; `name` stands for the file in the
// messages.
Recording decodeRecording(juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> stream,
                          const juce::String& name);

// The format manager the converter reads with: the formats the recordings come in (Ogg Vorbis, MP3
// where this build of JUCE has it, and WAV for the decoded pedals) and AIFF. Nothing else is read,
// so no other decoder is exposed to a damaged download.
void registerRecordingFormats(juce::AudioFormatManager& formats);

} // namespace tesk::convert
