#pragma once

#include "samples/LayerStream.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tesk
{

// One engine's streams, one for each layer its voices may play at once. The streamer's threads
// fill them for as long as the set lives; it keeps `keepAlive` (the library its sounds come
// from) until the last read is done.
class StreamSet
{
public:
    StreamSet(size_t count, std::shared_ptr<const void> keepAlive);

    LayerStream& operator[](size_t index) noexcept { return *streams[index]; }
    size_t size() const noexcept { return streams.size(); }
    // Gives the first `count` streams their rings (LayerStream::makeRing); never on the audio thread.
    void giveRings(size_t count);
    bool keeps(const std::shared_ptr<const void>& library) const noexcept { return keepAlive == library; }

    // Asks the readers to look for work now instead of at their next poll. It takes a lock, so
    // only a render that may wait (offline) calls it.
    void wakeReaders();

private:
    friend class SampleStreamer;
    std::vector<std::unique_ptr<LayerStream>> streams;
    std::shared_ptr<const void> keepAlive;
    juce::WaitableEvent* wake = nullptr; // the streamer's, set when the set is registered
};

// The reader threads of the process: every instance's streams are filled by the same few
// threads, which read from the files while the audio threads only read from memory.
class SampleStreamer
{
public:
    // The process's streamer, started with its first user and stopped with its last.
    static std::shared_ptr<SampleStreamer> shared();

    ~SampleStreamer();

    // A set of `count` streams, filled from now on, the first `ringed` of them with their rings.
    // Allocates; never on the audio thread.
    std::shared_ptr<StreamSet> open(size_t count, std::shared_ptr<const void> keepAlive, size_t ringed);
    std::shared_ptr<StreamSet> open(size_t count, std::shared_ptr<const void> keepAlive)
    {
        return open(count, std::move(keepAlive), count);
    }

private:
    SampleStreamer();
    class Reader;

    // The sets still alive; the dead ones are forgotten on the way.
    std::vector<std::shared_ptr<StreamSet>> liveSets();

    std::mutex setsMutex;
    std::vector<std::weak_ptr<StreamSet>> sets; // guarded by setsMutex
    juce::WaitableEvent wake;
    std::vector<std::unique_ptr<Reader>> readers;
};

} // namespace tesk
