#include "samples/LayerStream.h"

#include "samples/ReadableFrames.h"
#include "samples/SetFolder.h"
#include "samples/StreamReadDelay.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <thread>

#include <fcntl.h>

namespace tesk
{

namespace
{
constexpr int generationShift = 40;
constexpr uint64_t cutShortBit = uint64_t(1) << 39;
constexpr uint64_t endMask = cutShortBit - 1;
constexpr uint32_t generationMask = (1u << 24) - 1;
constexpr int64_t ringMask = streaming::ringFrames - 1;

uint32_t generationOf(uint64_t word) noexcept
{
    return uint32_t(word >> generationShift);
}
} // namespace

LayerStream::LayerStream() = default;

void LayerStream::makeRing()
{
    if (hasRing())
        return;
    ringLeft.assign(size_t(streaming::ringFrames), 0);
    ringRight.assign(size_t(streaming::ringFrames), 0);
    ringReady.store(true, std::memory_order_release);
}

LayerStream::~LayerStream() = default;

uint64_t LayerStream::pack(uint32_t gen, bool cutShort, int64_t end) noexcept
{
    return (uint64_t(gen & generationMask) << generationShift) | (cutShort ? cutShortBit : 0) |
           (uint64_t(std::max<int64_t>(end, 0)) & endMask);
}

void LayerStream::start(const SampleBuffer& sound) noexcept
{
    const auto count = sequence.load(std::memory_order_relaxed);
    sequence.store(count + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);

    playing = &sound;
    generation = ((count + 2) / 2) & generationMask;
    requested.store(&sound, std::memory_order_relaxed);
    releasedBefore.store(sound.numSamples, std::memory_order_relaxed);
    lastNeeded.store(sound.length(), std::memory_order_relaxed);
    progress.store(pack(generation, false, sound.numSamples), std::memory_order_relaxed);

    sequence.store(count + 2, std::memory_order_release);
}

void LayerStream::stop() noexcept
{
    if (playing == nullptr)
        return;
    const auto count = sequence.load(std::memory_order_relaxed);
    sequence.store(count + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);

    playing = nullptr;
    generation = ((count + 2) / 2) & generationMask;
    requested.store(nullptr, std::memory_order_relaxed);
    progress.store(pack(generation, true, 0), std::memory_order_relaxed);

    sequence.store(count + 2, std::memory_order_release);
}

int64_t LayerStream::readyEnd() const noexcept
{
    if (playing == nullptr)
        return 0;
    const auto word = progress.load(std::memory_order_acquire);
    if (generationOf(word) != generation)
        return playing->numSamples;
    return std::min<int64_t>(int64_t(word & endMask), playing->length());
}

bool LayerStream::isCutShort() const noexcept
{
    const auto word = progress.load(std::memory_order_acquire);
    return playing != nullptr && generationOf(word) == generation && (word & cutShortBit) != 0 &&
           int64_t(word & endMask) < playing->length();
}

void LayerStream::releaseBefore(int64_t frame) noexcept
{
    if (frame > releasedBefore.load(std::memory_order_relaxed))
        releasedBefore.store(frame, std::memory_order_release);
}

namespace
{
// The held frames among first .. first + count - 1, the others zero.
void copyHeldFrames(const SampleBuffer& sound, int32_t first, int32_t count, int16_t* left, int16_t* right) noexcept
{
    std::fill_n(left, std::max(count, 0), int16_t(0));
    std::fill_n(right, std::max(count, 0), int16_t(0));
    const int64_t begin = std::max<int64_t>(first, 0);
    const int64_t end = std::min<int64_t>(int64_t(first) + count, sound.numSamples);
    for (int64_t frame = begin; frame < end; ++frame)
    {
        left[frame - first] = sound.left[size_t(frame)];
        right[frame - first] = sound.right[size_t(frame)];
    }
}
} // namespace

void copySoundFrames(const SampleBuffer& sound, const LayerStream* stream, int32_t first, int32_t count,
                     int16_t* left, int16_t* right) noexcept
{
    if (stream != nullptr && stream->plays(sound))
        stream->copy(first, count, left, right);
    else
        copyHeldFrames(sound, first, count, left, right);
}

void LayerStream::copy(int32_t first, int32_t count, int16_t* left, int16_t* right) const noexcept
{
    if (playing == nullptr || count <= 0)
    {
        std::fill_n(left, std::max(count, 0), int16_t(0));
        std::fill_n(right, std::max(count, 0), int16_t(0));
        return;
    }

    const SampleBuffer& sound = *playing;
    copyHeldFrames(sound, first, count, left, right);
    const int64_t begin = std::max<int64_t>(first, 0);
    const int64_t end = int64_t(first) + count;

    // The rest from the ring, as far as it has been read (acquire: the frames are there before
    // the end that says so), in at most two pieces either side of the ring's end.
    const int64_t ready = std::min<int64_t>(end, readyEnd());
    for (int64_t frame = std::max<int64_t>(begin, sound.numSamples); frame < ready;)
    {
        const auto at = frame & ringMask;
        const auto piece = std::min<int64_t>(ready - frame, streaming::ringFrames - at);
        std::copy_n(ringLeft.data() + at, piece, left + (frame - first));
        std::copy_n(ringRight.data() + at, piece, right + (frame - first));
        frame += piece;
    }
}

bool LayerStream::framesInPlace(int32_t first, int32_t count, const int16_t*& left,
                                const int16_t*& right) const noexcept
{
    if (playing == nullptr || first < playing->numSamples || int64_t(first) + count > readyEnd())
        return false;
    const auto at = int64_t(first) & ringMask;
    if (at + count > streaming::ringFrames)
        return false;
    left = ringLeft.data() + at;
    right = ringRight.data() + at;
    return true;
}

bool LayerStream::isRunningLow() const noexcept
{
    const auto word = progress.load(std::memory_order_relaxed);
    if ((word & cutShortBit) != 0 || requested.load(std::memory_order_relaxed) == nullptr)
        return false;
    const auto ahead = int64_t(word & endMask) - releasedBefore.load(std::memory_order_relaxed);
    return ahead < streaming::ringFrames / 4;
}

void LayerStream::publish(uint64_t expected, uint32_t gen, bool cutShort, int64_t end) noexcept
{
    // Fails, harmlessly, when the audio thread has started another note meanwhile.
    progress.compare_exchange_strong(expected, pack(gen, cutShort, end), std::memory_order_release,
                                     std::memory_order_relaxed);
}

bool LayerStream::openFor(const StreamedFile& file)
{
    if (readerFile == &file && reader != nullptr)
        return true;

    reader.reset();
    watch = nullptr;
    readerFile = nullptr;

    // Opened through the set's folder held open, wherever it has been moved since. The file must
    // still be the recording the library was read from: one replaced since has other frames,
    // perhaps another length.
    FileStamp stamp;
    const int fd = file.folder != nullptr ? file.folder->openFile(file.name, stamp)
                                          : ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (file.folder == nullptr)
        stamp = SetFolder::stampOfOpen(fd);
    auto* watched = new DescriptorInputStream(fd);
    if (stamp != file.stamp)
    {
        delete watched;
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> opened(wav.createReaderFor(watched, true));
    if (opened == nullptr || opened->bitsPerSample != 16 || opened->usesFloatingPointData ||
        opened->lengthInSamples < file.frames || opened->numChannels < 1 || !hasReadableFrames(*opened))
        return false;

    reader = std::move(opened);
    watch = watched;
    watch->cameShort = false;
    readerFile = &file;
    return true;
}

LayerStream::Service LayerStream::service(std::vector<int>& scratch)
{
    // A consistent request: the same even sequence count before and after reading it.
    const auto count = sequence.load(std::memory_order_acquire);
    if ((count & 1u) != 0)
        return Service::full;
    const SampleBuffer* sound = requested.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence.load(std::memory_order_relaxed) != count)
        return Service::full;
    const uint32_t gen = ((count) / 2) & generationMask;

    if (sound == nullptr || sound->stream == nullptr)
    {
        reader.reset(); // let go of the file between notes
        watch = nullptr;
        readerFile = nullptr;
        return Service::idle;
    }

    const auto word = progress.load(std::memory_order_acquire);
    if (generationOf(word) != gen || (word & cutShortBit) != 0)
        return Service::full;

    const StreamedFile& file = *sound->stream;
    const int64_t end = int64_t(word & endMask);
    // Up to where the ring has room, or to the last frame the voice can still want. Room frees up
    // a little at a time as the voice plays; it is read once there is a worthwhile amount of it.
    const int64_t roomEnd = releasedBefore.load(std::memory_order_acquire) + streaming::ringFrames;
    const int64_t wantedEnd = std::min<int64_t>(lastNeeded.load(std::memory_order_acquire), file.frames);
    const int64_t limit = std::min(roomEnd, wantedEnd);
    if (end >= limit || (roomEnd < wantedEnd && limit - end < streaming::smallestRead))
        return Service::full;

    if (!openFor(file))
    {
        publish(word, gen, true, end);
        return Service::read;
    }

    simulatedReadDelay();

    const int frames = int(std::min<int64_t>(limit - end, streaming::largestRead));
    scratch.resize(size_t(2 * streaming::largestRead));
    int* channels[2] = {scratch.data(), scratch.data() + streaming::largestRead};
    reader->read(channels, 2, end, frames, true);
    // Checked after the read: a file rewritten in place (its size or time changed) may have
    // handed over frames of the new recording, and a short read means it was cut short.
    if (watch->cameShort || SetFolder::stampOfOpen(watch->descriptor()) != file.stamp)
    {
        // The file is not what the library read: nothing from here on is trusted.
        reader.reset();
        watch = nullptr;
        readerFile = nullptr;
        publish(word, gen, true, end);
        return Service::read;
    }

    // JUCE hands 16-bit frames over in the top half of an int. The ring's end splits a read in
    // at most two pieces.
    for (int done = 0; done < frames;)
    {
        const auto at = (end + done) & ringMask;
        const int piece = int(std::min<int64_t>(frames - done, streaming::ringFrames - at));
        int16_t* toLeft = ringLeft.data() + at;
        int16_t* toRight = ringRight.data() + at;
        const int* fromLeft = channels[0] + done;
        const int* fromRight = channels[1] + done;
        for (int i = 0; i < piece; ++i)
        {
            toLeft[i] = int16_t(fromLeft[i] >> 16);
            toRight[i] = int16_t(fromRight[i] >> 16);
        }
        done += piece;
    }
    publish(word, gen, false, end + frames);
    return Service::read;
}

} // namespace tesk
