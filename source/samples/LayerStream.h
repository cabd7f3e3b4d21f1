#pragma once

#include "samples/SampleBuffer.h"
#include "samples/StreamingLimits.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace juce
{
class AudioFormatReader;
}

namespace tesk
{

class DescriptorInputStream;

// The frames of one playing sound beyond those held in memory, as a voice reads them: the
// streamer's threads fill a ring ahead of the voice, the audio thread reads it. One producer (the
// thread servicing the stream at the time) and one consumer (the audio thread); nothing on the
// audio thread locks, allocates or touches a file.
//
// Every start begins a new generation. Readers publish how far the ring is filled together with
// the generation they filled it for, so frames read for an earlier note are never taken for this
// one's, and a voice stolen in the middle of a read simply loses that read.
class LayerStream
{
public:
    LayerStream();
    ~LayerStream();
    LayerStream(const LayerStream&) = delete;
    LayerStream& operator=(const LayerStream&) = delete;

    // A stream has no ring until it is given one: a voice the player's polyphony does not reach
    // yet costs no memory. Allocates, so never on the audio thread, and only while no voice plays
    // the stream; once it returns, the stream may be started.
    void makeRing();
    bool hasRing() const noexcept { return ringReady.load(std::memory_order_acquire); }

    // --- audio thread ---

    // Streams `sound` from the end of its held frames on. A sound held whole needs no stream.
    void start(const SampleBuffer& sound) noexcept;
    // The voice no longer plays: the readers stop and let go of the file.
    void stop() noexcept;
    bool isStreaming() const noexcept { return playing != nullptr; }
    bool plays(const SampleBuffer& sound) const noexcept { return playing == &sound; }

    // One past the last frame of the sound that can be read now, held frames included.
    int64_t readyEnd() const noexcept;
    // No frame beyond readyEnd() will come: the file ended short, vanished or changed.
    bool isCutShort() const noexcept;
    // Frames before `frame` will not be read again, so the readers may fill their place.
    void releaseBefore(int64_t frame) noexcept;
    // No frame from `frame` on will be read while the voice lives as it does now (it is
    // releasing, or fading out): the readers need not fetch them. Raised again as need be.
    void neededBefore(int64_t frame) noexcept { lastNeeded.store(frame, std::memory_order_release); }

    // Frames first .. first + count - 1 of the sound being streamed, from memory or the ring, into
    // left and right. Frames not read yet, and frames outside the sound, come out as zeros.
    void copy(int32_t first, int32_t count, int16_t* left, int16_t* right) const noexcept;

    // The frames first .. first + count - 1 where they lie in the ring, when all of them are there
    // and in one piece (not held in memory, read already, not wrapping round the ring's end);
    // otherwise false, and copy() gathers them.
    bool framesInPlace(int32_t first, int32_t count, const int16_t*& left, const int16_t*& right) const noexcept;

    // --- reader threads ---

    // Claimed by one reader at a time; false when another has it.
    bool tryClaim() noexcept { return !claimed.exchange(true, std::memory_order_acquire); }
    void unclaim() noexcept { claimed.store(false, std::memory_order_release); }

    // Playing, with less than a quarter of a ring read ahead of the voice: a new note, or one the
    // readers fell behind on. Readers serve these first.
    bool isRunningLow() const noexcept;

    enum class Service
    {
        idle,    // nothing playing: no reader is held open
        full,    // playing, the ring is as full as it may be
        read,    // frames were read
    };
    // Tops the ring up by one read; only the claiming thread calls it. `scratch` holds 2 x
    // largestRead values.
    Service service(std::vector<int>& scratch);

private:
    static uint64_t pack(uint32_t generation, bool cutShort, int64_t end) noexcept;
    void publish(uint64_t expected, uint32_t generation, bool cutShort, int64_t end) noexcept;
    bool openFor(const StreamedFile& file);

    // The request, written by the audio thread under a sequence count (odd while it writes).
    std::atomic<uint32_t> sequence{0};
    std::atomic<const SampleBuffer*> requested{nullptr};
    // Generation, cut-short flag and fill end, in one word so that they change together.
    std::atomic<uint64_t> progress{0};
    std::atomic<int64_t> releasedBefore{0};
    std::atomic<int64_t> lastNeeded{0};
    std::atomic<bool> claimed{false};

    // The audio thread's own view.
    const SampleBuffer* playing = nullptr;
    uint32_t generation = 0;

    std::vector<int16_t> ringLeft, ringRight;
    std::atomic<bool> ringReady{false};

    // The claiming reader's open file.
    std::unique_ptr<juce::AudioFormatReader> reader;
    DescriptorInputStream* watch = nullptr; // owned by reader
    const StreamedFile* readerFile = nullptr;
};

// Frames first .. first + count - 1 of `sound` into left and right: from its stream when one
// plays it, otherwise its held frames alone. Whatever is not there comes out as zeros.
void copySoundFrames(const SampleBuffer& sound, const LayerStream* stream, int32_t first, int32_t count,
                     int16_t* left, int16_t* right) noexcept;

} // namespace tesk
