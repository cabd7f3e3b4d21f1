#pragma once

#include "engine/VoiceAllocation.h"
#include "samples/SampleStreamer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tesk
{

// The streams of an engine's voices, two each (the softer and the louder layer), and what keeps
// them ahead of the voices: before every work block the readers learn what each voice no longer
// needs, and each voice is checked to have the frames it is about to read and enough after them
// to fade out on. Offline a late voice is waited for; in real time it fades out and is counted.
class VoiceStreams
{
public:
    // Gives every voice its two streams, filled from now on, keeping `library` until the last read
    // is done; none when no sound streams (anyStreamed false). Only the voices reserve() asked
    // for get their rings. Allocates and starts the readers the first time: never on the audio
    // thread.
    void prepare(Voices& voices, std::shared_ptr<const void> library, bool anyStreamed);

    // Makes the first `voiceCount` voices ready to stream, now and after every later prepare.
    // Allocates the rings they lack: never on the audio thread, and done before the engine lets
    // new notes take those voices.
    void reserve(int voiceCount);

    // Points the voice's streams at the layers it was just given (audio thread).
    static void startVoice(Voice& voice) noexcept;

    // Before a work block of numSamples samples (audio thread). Stops the streams of voices that
    // have ended.
    void keepAhead(Voices& voices, int numSamples, double sampleRate) noexcept;

    // Offline the audio thread may wait for the readers: a bounce is then complete.
    void setOffline(bool isOffline) noexcept { offline = isOffline; }

    // Voices faded out so far because their frames came too late or never came.
    uint32_t lateVoiceCount() const noexcept { return lateVoices.load(std::memory_order_relaxed); }

private:
    // The frames up to which the voice's layer must be there: what this block reads and a fade's
    // worth after it, or the end of the sound. True when the stream has them.
    static double samplesLeft(const Voice& voice) noexcept;
    bool waitOrCheck(const Voice& voice, LayerStream& stream, const SampleBuffer& sound, int64_t neededEnd) noexcept;

    // Guards the set and the count of ringed voices against prepare and reserve running on two
    // threads at once; the audio thread never takes it.
    std::mutex setupMutex;
    size_t ringedVoices = size_t(defaultPolyphony);
    std::shared_ptr<SampleStreamer> streamer;
    std::shared_ptr<StreamSet> streams; // released before the streamer
    bool offline = false;
    std::atomic<uint32_t> lateVoices{0};
};

} // namespace tesk
