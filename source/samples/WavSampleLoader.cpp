#include "samples/WavSampleLoader.h"

#include "samples/AudioChunksOnly.h"
#include "samples/PlainWav.h"
#include "samples/ReadableFrames.h"
#include "samples/SetFolder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fcntl.h>

namespace tesk
{

namespace
{
// Shorter files are taken for damaged: nothing playable is that short.
constexpr juce::int64 minimumUsableFrames = 9;
// More than any recording layout uses; only the first two channels are read anyway.
constexpr unsigned int mostChannels = 64;

// The reader is the one registered for the file name's extension. WAV and AIFF files reach theirs
// holding nothing but their format and audio chunks; any other kind is opened as it is.
std::unique_ptr<juce::AudioFormatReader> openReader(juce::AudioFormatManager& formats, const juce::File& file)
{
    using Container = AudioChunksOnly::Container;
    auto* format = formats.findFormatForFileExtension(file.getFileExtension());
    if (format == nullptr)
        return {};

    auto screened = readAudioChunksOnly(file);
    const bool readsThisContainer = (screened.container == Container::wav && dynamic_cast<juce::WavAudioFormat*>(format))
                                    || (screened.container == Container::aiff && dynamic_cast<juce::AiffAudioFormat*>(format));
    if (!readsThisContainer)
        return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
    if (screened.file.isEmpty())
        return {};
    return std::unique_ptr<juce::AudioFormatReader>(
        format->createReaderFor(new juce::MemoryInputStream(std::move(screened.file)), true));
}

// Vector min/max searches step over NaN, so every value is looked at.
bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const float* values = buffer.getReadPointer(channel);
        if (!std::all_of(values, values + buffer.getNumSamples(), [](float v) { return std::isfinite(v); }))
            return false;
    }
    return true;
}
} // namespace

std::shared_ptr<SampleBuffer> loadWavSample(juce::AudioFormatManager& formats, const juce::File& file,
                                            int rootNote)
{
    if (!file.existsAsFile())
        return {};

    const auto reader = openReader(formats, file);
    if (reader == nullptr)
        return {};

    // A header with no channels or implausibly many (JUCE's reader crashes on tens of thousands),
    // frames JUCE's reader cannot copy, or a rate the engine cannot play back at, is damaged.
    if (reader->numChannels == 0 || reader->numChannels > mostChannels || !hasReadableFrames(*reader)
        || !(std::isfinite(reader->sampleRate) && reader->sampleRate > 0.0))
        return {};

    // The buffer's frame count is an int; a longer file could not be held anyway. A WAV or AIFF
    // reader sees only the audio bytes actually present, so a header claiming more cannot make
    // this allocate for data that is not there.
    const auto frames = reader->lengthInSamples;
    if (frames < minimumUsableFrames || frames > std::numeric_limits<int>::max())
        return {};

    const int length = int(frames);
    const int channels = int(juce::jmin(reader->numChannels, 2u));
    juce::AudioBuffer<float> decoded(channels, length);
    reader->read(&decoded, 0, length, 0, true, channels > 1);

    // A floating-point file holding NaN or infinity is damaged: one such value would poison the
    // filters and the reverb for as long as the instrument runs.
    if (!allFinite(decoded))
        return {};

    return makeNormalisedBuffer(decoded.getReadPointer(0), decoded.getReadPointer(channels > 1 ? 1 : 0),
                                length, reader->sampleRate, rootNote);
}

std::shared_ptr<SampleBuffer> loadLeveledSample(const juce::File& file, int rootNote, float level,
                                                int32_t holdAtMost, const std::shared_ptr<const SetFolder>& folder)
{
    constexpr int bytesPerValue = 2;
    const auto layout = inspectPlainWav(file);
    if (!layout.isPlain)
        return {};

    // The held frames and the stamp a stream checks come from one opened file: through the set's
    // folder when there is one, so that the file is the one a stream opens later.
    const auto name = file.getFileName().toStdString();
    FileStamp stamp;
    const int fd = folder != nullptr ? folder->openFile(name, stamp)
                                     : ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    if (folder == nullptr)
        stamp = SetFolder::stampOfOpen(fd);
    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(new DescriptorInputStream(fd), true));
    if (reader == nullptr || reader->bitsPerSample != 16 || reader->usesFloatingPointData ||
        reader->numChannels == 0 || reader->numChannels > mostChannels ||
        !(std::isfinite(reader->sampleRate) && reader->sampleRate > 0.0))
        return {};

    // Only the frames really in the file count, whatever the header claims.
    const auto present = layout.audioBytes / (juce::int64(reader->numChannels) * bytesPerValue);
    const auto frames = juce::jmin(reader->lengthInSamples, present);
    if (frames < minimumUsableFrames || frames > std::numeric_limits<int>::max())
        return {};

    const int held = int(juce::jmin(frames, juce::int64(juce::jmax(holdAtMost, int32_t(minimumUsableFrames)))));
    std::vector<int> decoded(size_t(2 * held));
    int* channels[2] = {decoded.data(), decoded.data() + held};
    reader->read(channels, 2, 0, held, true);

    auto buffer = makeEmptyBuffer(held, reader->sampleRate, rootNote, level);
    // JUCE hands 16-bit frames over in the top half of an int.
    for (int i = 0; i < held; ++i)
    {
        buffer->left[size_t(i)] = toStoredSample(channels[0][i] >> 16);
        buffer->right[size_t(i)] = toStoredSample(channels[1][i] >> 16);
    }
    if (held < frames)
        buffer->stream = std::make_shared<const StreamedFile>(
            StreamedFile{folder, name, file.getFullPathName().toStdString(), stamp, int32_t(frames)});
    return buffer;
}

} // namespace tesk
