/*
 * Runs the reader threads that fill layer streams from disk for every engine in the process.
 * SampleStreamer::shared hands out one instance, held only weakly, so it lasts while some caller
 * keeps it. open registers a StreamSet by weak pointer and signals the wake event. Each Reader
 * repeatedly takes liveSets, which drops dead sets, services the streams it can claim, and waits
 * on that event when a whole pass read nothing. A set keeps its keepAlive pointer, the source of
 * its sounds, for as long as the set exists.
 */
#include "samples/SampleStreamer.h"

#include "samples/StreamingLimits.h"

#include <algorithm>

namespace tesk
{

StreamSet::StreamSet(size_t count, std::shared_ptr<const void> alive) : keepAlive(std::move(alive))
{
    streams.reserve(count);
    for (size_t i = 0; i < count; ++i)
        streams.push_back(std::make_unique<LayerStream>());
}

void StreamSet::giveRings(size_t count)
{
    // A count above the number of streams is clipped, so a ringed value larger than count gives
    // every stream a ring.
    for (size_t i = 0; i < std::min(count, streams.size()); ++i)
        streams[i]->makeRing();
}

void StreamSet::wakeReaders()
{
    if (wake != nullptr)
        wake->signal();
}

// One reader thread: walks every stream of every set, tops up those that have room, and sleeps
// when a whole walk found nothing to read.
class SampleStreamer::Reader final : public juce::Thread
{
public:
    Reader(SampleStreamer& owner, int index) : juce::Thread("Tesk Piano reader " + juce::String(index)), streamer(owner) {}

    void run() override
    {
        // One scratch vector per thread, handed to every service call instead of a new one each
        // time.
        std::vector<int> scratch;
        while (!threadShouldExit())
        {
            bool didRead = false;
            bool anyPlaying = false;
            {
                // Let go of the sets before sleeping, so that one its engine has dropped goes now.
                const auto live = streamer.liveSets();
                // Streams about to run dry first (new notes above all), then every other one.
                for (const bool lowOnly : {true, false})
                    for (const auto& set : live)
                        for (const auto& stream : set->streams)
                        {
                            // Streams without a ring are skipped, the first pass takes only those
                            // running low, and a stream whose tryClaim fails is passed over on
                            // this walk.
                            if (!stream->hasRing() || (lowOnly && !stream->isRunningLow()) || !stream->tryClaim())
                                continue;
                            const auto outcome = stream->service(scratch);
                            stream->unclaim();
                            // A read anywhere makes the thread walk again without sleeping; any
                            // outcome other than idle counts as playing, which picks the shorter
                            // poll.
                            didRead = didRead || outcome == LayerStream::Service::read;
                            anyPlaying = anyPlaying || outcome != LayerStream::Service::idle;
                        }
            }
            // The wait ends at the poll time or earlier, when open or wakeReaders signals the
            // event.
            if (!didRead)
                streamer.wake.wait(anyPlaying ? streaming::pollWhileStreamingMs : streaming::pollWhileIdleMs);
        }
    }

private:
    SampleStreamer& streamer;
};

std::shared_ptr<SampleStreamer> SampleStreamer::shared()
{
    static std::mutex mutex;
    static std::weak_ptr<SampleStreamer> current;
    const std::lock_guard<std::mutex> lock(mutex);
    if (auto existing = current.lock())
        return existing;
    // Built with new, not make_shared, because the constructor is private.
    std::shared_ptr<SampleStreamer> created(new SampleStreamer());
    current = created;
    return created;
}

SampleStreamer::SampleStreamer()
{
    for (int i = 0; i < streaming::readerThreads; ++i)
    {
        readers.push_back(std::make_unique<Reader>(*this, i + 1));
        readers.back()->startThread();
    }
}

SampleStreamer::~SampleStreamer()
{
    // Every reader is told to exit before the event is signalled, so a reader woken from its wait
    // finds threadShouldExit and leaves; stopThread(-1) then waits with no time limit.
    for (auto& reader : readers)
        reader->signalThreadShouldExit();
    wake.signal();
    for (auto& reader : readers)
        reader->stopThread(-1);
}

std::shared_ptr<StreamSet> SampleStreamer::open(size_t count, std::shared_ptr<const void> keepAlive, size_t ringed)
{
    auto set = std::make_shared<StreamSet>(count, std::move(keepAlive));
    set->giveRings(ringed);
    // Points the set at this streamer's event so that StreamSet::wakeReaders signals these
    // readers.
    set->wake = &wake;
    {
        const std::lock_guard<std::mutex> lock(setsMutex);
        sets.push_back(set);
    }
    // Signalled so a sleeping reader starts on the new set now instead of at its next poll.
    wake.signal();
    return set;
}

std::vector<std::shared_ptr<StreamSet>> SampleStreamer::liveSets()
{
    std::vector<std::shared_ptr<StreamSet>> live;
    const std::lock_guard<std::mutex> lock(setsMutex);
    for (auto entry = sets.begin(); entry != sets.end();)
    {
        // Locking turns each live entry into a strong pointer that the reader holds for its whole
        // walk; expired entries are erased under setsMutex.
        if (auto set = entry->lock())
        {
            live.push_back(std::move(set));
            ++entry;
        }
        else
        {
            entry = sets.erase(entry);
        }
    }
    return live;
}

} // namespace tesk
