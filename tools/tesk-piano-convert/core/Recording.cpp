#include "Recording.h"

#include "ConversionError.h"

#include <cmath>

namespace tesk::convert
{

namespace
{
// Shorter than any note or pedal noise; a file this short is damaged.
constexpr juce::int64 shortestRecording = 64;

[[noreturn]] void fail(const juce::File& file, const juce::String& what)
{
    throw ConversionError((file.getFullPathName() + ": " + what).toStdString());
}

// A WAV file's header states how many bytes of audio follow. A download cut short holds fewer,
// and JUCE's reader quietly fills the missing part with silence, so the sizes are compared here.
bool wavDataIsComplete(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk() || juce::uint32(in.readInt()) != juce::ByteOrder::littleEndianInt("RIFF"))
        return true; // not a plain RIFF file: left to the reader
    in.readInt();
    if (juce::uint32(in.readInt()) != juce::ByteOrder::littleEndianInt("WAVE"))
        return true;
    while (!in.isExhausted())
    {
        const auto chunkId = juce::uint32(in.readInt());
        const auto chunkSize = juce::int64(juce::uint32(in.readInt()));
        if (chunkId == juce::ByteOrder::littleEndianInt("data"))
            return in.getPosition() + chunkSize <= in.getTotalLength();
        in.setPosition(in.getPosition() + chunkSize + (chunkSize & 1));
    }
    return false; // no audio chunk at all
}

bool allFinite(const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const float* values = audio.getReadPointer(channel);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite(values[i]))
                return false;
    }
    return true;
}

// JUCE's windowed-sinc interpolator, run once per channel over the whole recording.
juce::AudioBuffer<float> resample(const juce::AudioBuffer<float>& source, double sourceRate)
{
    const double ratio = sourceRate / setSampleRate;
    const int frames = int(std::floor(double(source.getNumSamples()) / ratio));
    juce::AudioBuffer<float> result(source.getNumChannels(), frames);
    for (int channel = 0; channel < source.getNumChannels(); ++channel)
    {
        juce::WindowedSincInterpolator interpolator;
        interpolator.process(ratio, source.getReadPointer(channel), result.getWritePointer(channel), frames,
                             source.getNumSamples(), 0);
    }
    return result;
}
} // namespace

void registerRecordingFormats(juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();
#if JUCE_USE_MP3AUDIOFORMAT
    formats.registerFormat(new juce::MP3AudioFormat(), false);
#endif
}

Recording readRecording(juce::AudioFormatManager& formats, const juce::File& file)
{
    if (!file.existsAsFile())
        fail(file, "missing");
    if (file.hasFileExtension("wav") && !wavDataIsComplete(file))
        fail(file, "truncated: the file holds less audio than its header states");

    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        fail(file, "not a recording any reader here can decode (damaged, or an unknown format)");
    if (reader->numChannels < 1 || !(reader->sampleRate > 0.0))
        fail(file, "damaged header (no channels or no sample rate)");
    if (reader->lengthInSamples < shortestRecording ||
        reader->lengthInSamples > std::numeric_limits<int>::max())
        fail(file, "implausible length of " + juce::String(reader->lengthInSamples) + " frames");

    const int frames = int(reader->lengthInSamples);
    juce::AudioBuffer<float> decoded(2, frames);
    if (!reader->read(&decoded, 0, frames, 0, true, true))
        fail(file, "the decoder stopped before the end (truncated or damaged)");
    if (reader->numChannels == 1)
        decoded.copyFrom(1, 0, decoded, 0, 0, frames);
    if (!allFinite(decoded))
        fail(file, "holds values that are not finite numbers");

    const bool atSetRate = std::abs(reader->sampleRate - setSampleRate) < 0.5;
    return {atSetRate ? std::move(decoded) : resample(decoded, reader->sampleRate)};
}

} // namespace tesk::convert
