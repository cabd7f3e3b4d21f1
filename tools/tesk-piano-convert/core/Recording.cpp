#include "Recording.h"

#include "ConversionError.h"

#include "samples/AudioChunksOnly.h"
#include "samples/ReadableFrames.h"

#include <cmath>

namespace tesk::convert
{

namespace
{
// Shorter than any note or pedal noise; a file this short is damaged.
constexpr juce::int64 shortestRecording = 64;
// Far longer than the longest note (about 30 s); a header promising more is damaged, and reading it
// would only exhaust memory.
constexpr double longestRecordingSeconds = 300.0;
// No recording decodes to more frames per byte of its file: Ogg Vorbis at its lowest bit rate keeps a
// second of 48 kHz in about 4 KB (12 frames per byte), 16-bit stereo PCM holds a quarter frame per
// byte. A header promising more is lying about the length, and reading and resampling what it
// promises would take minutes.
constexpr double mostFramesPerByte = 100.0;
// More channels than a surround recording: a damaged header, whose every frame would be read in full.
constexpr unsigned mostChannels = 8;
// The rates recordings are made at; anything outside is a damaged header.
constexpr double lowestRate = 8000.0, highestRate = 384000.0;

[[noreturn]] void fail(const juce::String& name, const juce::String& what)
{
    throw ConversionError((name + ": " + what).toStdString());
}

// A WAV file's header states how many bytes of audio follow. A download cut short holds fewer,
// and JUCE's reader quietly fills the missing part with silence, so the sizes are compared here.
// The stream is left where it was.
bool wavDataIsComplete(juce::InputStream& in)
{
    const auto start = in.getPosition();
    const juce::ScopeGuard rewind{[&] { in.setPosition(start); }};
    if (juce::uint32(in.readInt()) != juce::ByteOrder::littleEndianInt("RIFF"))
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
    formats.registerFormat(new juce::WavAudioFormat(), true);
    formats.registerFormat(new juce::AiffAudioFormat(), false);
    formats.registerFormat(new juce::OggVorbisAudioFormat(), false);
#if JUCE_USE_MP3AUDIOFORMAT
    formats.registerFormat(new juce::MP3AudioFormat(), false);
#endif
}

Recording readRecording(juce::AudioFormatManager& formats, const juce::File& file)
{
    const auto name = file.getFullPathName();
    if (!file.existsAsFile())
        fail(name, "missing");
    auto stream = std::make_unique<juce::FileInputStream>(file);
    if (!stream->openedOk())
        fail(name, "cannot be opened");
    return decodeRecording(formats, std::move(stream), name);
}

Recording decodeRecording(juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> stream,
                          const juce::String& name)
{
    if (!wavDataIsComplete(*stream))
        fail(name, "truncated: the file holds less audio than its header states");
    const auto bytes = stream->getTotalLength();

    // A WAV or AIFF file reaches its reader holding only its format and audio chunks, as in the
    // instrument's own loader: JUCE's readers take the counts in metadata chunks on trust (an AIFF
    // MARK chunk of 204 bytes claiming 61166 markers kept the reader busy for seconds).
    juce::MemoryBlock whole;
    {
        juce::MemoryOutputStream copy(whole, false);
        copy.writeFromInputStream(*stream, -1);
    }
    auto screened = screenAudioChunks(whole);
    // The frames an AIFF file's COMM chunk promises (the screened file starts with it: FORM, its
    // size, AIFF, COMM, its size, two bytes of channels, then the frame count).
    juce::int64 promisedFrames = -1;
    if (screened.container != AudioChunksOnly::Container::other)
    {
        if (screened.file.isEmpty())
            fail(name, "not a recording any reader here can decode (damaged, or an unknown format)");
        if (screened.container == AudioChunksOnly::Container::aiff && screened.file.getSize() >= 26)
            promisedFrames = juce::int64(juce::ByteOrder::bigEndianInt(static_cast<const char*>(screened.file.getData()) + 22));
        stream = std::make_unique<juce::MemoryInputStream>(std::move(screened.file));
    }
    else
    {
        stream = std::make_unique<juce::MemoryInputStream>(std::move(whole));
    }

    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(std::move(stream)));
    if (reader == nullptr)
        fail(name, "not a recording any reader here can decode (damaged, or an unknown format)");
    if (reader->numChannels < 1 || reader->numChannels > mostChannels || !hasReadableFrames(*reader) ||
        !(reader->sampleRate >= lowestRate && reader->sampleRate <= highestRate))
        fail(name, "damaged header (an implausible channel count, sample size or sample rate)");
    if (reader->lengthInSamples < shortestRecording ||
        double(reader->lengthInSamples) > longestRecordingSeconds * reader->sampleRate ||
        (bytes > 0 && double(reader->lengthInSamples) > mostFramesPerByte * double(bytes)))
        fail(name, "implausible length of " + juce::String(reader->lengthInSamples) + " frames");

    // An uncompressed file holds every frame it promises. An AIFF header promising frames its file
    // has no room for (its audio chunk short or missing) is damaged: read as it is, JUCE's reader
    // would make up the rest as silence, seconds of it to decode and resample from a few kilobytes.
    if (promisedFrames > reader->lengthInSamples)
        fail(name, "truncated: the file holds less audio than its header states");

    const int frames = int(reader->lengthInSamples);
    juce::AudioBuffer<float> decoded(2, frames);
    if (!reader->read(&decoded, 0, frames, 0, true, true))
        fail(name, "the decoder stopped before the end (truncated or damaged)");
    if (reader->numChannels == 1)
        decoded.copyFrom(1, 0, decoded, 0, 0, frames);
    if (!allFinite(decoded))
        fail(name, "holds values that are not finite numbers");

    const bool atSetRate = std::abs(reader->sampleRate - setSampleRate) < 0.5;
    return {atSetRate ? std::move(decoded) : resample(decoded, reader->sampleRate)};
}

} // namespace tesk::convert
