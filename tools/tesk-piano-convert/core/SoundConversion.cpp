/*
 * Turns one recording into a set sound. Decoding from a file or a stream goes through Recording.
 * Then shape refuses a note still sounding at its end, removes DC and rumble, and trims the sound
 * to its onset and faded tail. convertRecording adds the gain and storage, using a format manager
 * of its own.
 */
#include "SoundConversion.h"

#include "ConversionError.h"
#include "Recording.h"
#include "SoundFilter.h"
#include "SoundShaping.h"
#include "StoredSound.h"

#include "samples/KeyMapLayout.h"

namespace tesk::convert
{

namespace
{
juce::AudioBuffer<float> shape(Recording recording, const juce::String& name, SoundKind kind)
{
    // Checked on the decoded audio before any filtering or trimming; noise kinds skip this check.
    if (kind == SoundKind::note && endsMidSound(recording.audio))
        throw ConversionError((name + ": ends while the note is still sounding (cut short?)").toStdString());
    // Filtered before trimming, so that the tail is judged without the rumble under it.
    removeDcAndRumble(recording.audio, setSampleRate);
    return trimToSound(recording.audio);
}
} // namespace

juce::AudioBuffer<float> shapeRecording(juce::AudioFormatManager& formats,
                                        std::unique_ptr<juce::InputStream> stream, const juce::String& name,
                                        SoundKind kind)
{
    return shape(decodeRecording(formats, std::move(stream), name), name, kind);
}

juce::AudioBuffer<float> shapeRecording(juce::AudioFormatManager& formats, const juce::File& file,
                                        SoundKind kind)
{
    return shape(readRecording(formats, file), file.getFullPathName(), kind);
}

std::shared_ptr<SampleBuffer> convertRecording(const void* data, size_t size, SoundKind kind, float gain)
{
    // A manager local to this call, so nothing is shared between calls.
    juce::AudioFormatManager formats;
    registerRecordingFormats(formats);
    // The stream does not copy the bytes, so `data` must stay valid until shapeRecording returns.
    auto sound = shapeRecording(formats, std::make_unique<juce::MemoryInputStream>(data, size, false),
                                "recording", kind);
    // Applied after shaping, so the stored sound is `gain` times its recorded level.
    sound.applyGain(gain);
    return storeSound(sound, noiseRootNote);
}

} // namespace tesk::convert
