#include "engine/VoiceStreams.h"

#include "engine/PianoTuning.h"
#include "samples/StreamingLimits.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace tesk
{

void VoiceStreams::prepare(Voices& voices, std::shared_ptr<const void> library, bool anyStreamed)
{
    const std::lock_guard<std::mutex> lock(setupMutex);
    // Prepared again with the same sounds: the streams it has serve as they are, once stopped.
    if (streams != nullptr && anyStreamed && streams->keeps(library))
    {
        for (size_t i = 0; i < streams->size(); ++i)
            (*streams)[i].stop();
        return;
    }

    for (auto& voice : voices)
        voice.softStream = voice.hardStream = nullptr;
    streams.reset();
    // Sounds held whole need no streams, and no readers.
    if (!anyStreamed)
        return;
    if (streamer == nullptr)
        streamer = SampleStreamer::shared();
    streams = streamer->open(2 * voices.size(), std::move(library), 2 * ringedVoices);
    for (size_t i = 0; i < voices.size(); ++i)
    {
        voices[i].softStream = &(*streams)[2 * i];
        voices[i].hardStream = &(*streams)[2 * i + 1];
    }
}

void VoiceStreams::reserve(int voiceCount)
{
    const std::lock_guard<std::mutex> lock(setupMutex);
    ringedVoices = std::max(ringedVoices, size_t(std::clamp(voiceCount, 0, mostVoices)));
    if (streams != nullptr)
        streams->giveRings(2 * ringedVoices);
}

void VoiceStreams::startVoice(Voice& voice) noexcept
{
    for (auto [layer, stream] : {std::pair{voice.softLayer.get(), voice.softStream},
                                 std::pair{voice.hardLayer.get(), voice.hardStream}})
    {
        if (stream == nullptr)
            continue;
        if (layer != nullptr && layer->stream != nullptr)
            stream->start(*layer);
        else
            stream->stop();
    }
}

bool VoiceStreams::waitOrCheck(const Voice& voice, LayerStream& stream, const SampleBuffer& sound,
                               int64_t neededEnd) noexcept
{
    if (!stream.plays(sound))
        return neededEnd <= sound.numSamples;
    if (stream.readyEnd() >= neededEnd)
        return true;
    if (!offline || voice.starved)
        return false;

    // Offline nothing is late: the render waits for the readers, as long as they are reading.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(streaming::longestOfflineWaitMs);
    while (stream.readyEnd() < neededEnd && !stream.isCutShort())
    {
        if (streams != nullptr)
            streams->wakeReaders();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (std::chrono::steady_clock::now() > giveUp)
            break;
    }
    return stream.readyEnd() >= neededEnd;
}

// Samples a voice can still sound for, from its envelopes: until a release or a fade ends it, or
// its natural decay reaches its floor.
double VoiceStreams::samplesLeft(const Voice& voice) noexcept
{
    const auto stepsTo = [](double floor, double level, double coeff)
    { return coeff > 0.0 && coeff < 1.0 && level > floor ? std::log(floor / level) / std::log(coeff) : 0.0; };
    double left = stepsTo(Voice::decayFloor, voice.decayLevel, voice.decayCoeff);
    if (voice.isReleasing())
        left = std::min(left, stepsTo(Voice::releaseFloor, voice.releaseLevel, voice.releaseCoeff));
    if (voice.isFading() && voice.fadeStep > 0.0f)
        left = std::min(left, double(voice.fadeLevel) / voice.fadeStep);
    return left;
}

void VoiceStreams::keepAhead(Voices& voices, int numSamples, double sampleRate) noexcept
{
    const double fadeSamples = std::max(1.0, tuning::lateStream::fadeSeconds * sampleRate);
    const auto fadeStep = static_cast<float>(1.0 / fadeSamples);

    for (auto& voice : voices)
    {
        if (!voice.active)
        {
            for (auto* stream : {voice.softStream, voice.hardStream})
                if (stream != nullptr && stream->isStreaming())
                    stream->stop();
            continue;
        }

        // This block's frames, then enough to fade out on, with the interpolator's neighbours.
        const double reach = voice.position + voice.rate * (numSamples + fadeSamples + 2.0) + 4.0;
        // A voice on its way out needs no frames beyond its end: a quarter more than it would
        // read at this pitch, and never less than this block's reach.
        const double lastFrame =
            std::max(reach, voice.position + voice.rate * 1.25 * samplesLeft(voice) + 8.0);
        bool onTime = true;
        for (auto [layer, stream] : {std::pair{voice.softLayer.get(), voice.softStream},
                                     std::pair{voice.hardLayer.get(), voice.hardStream}})
        {
            if (layer == nullptr || layer->stream == nullptr)
                continue;
            const auto neededEnd = std::min<int64_t>(static_cast<int64_t>(std::max(reach, 0.0)), layer->length());
            if (stream == nullptr)
            {
                onTime = onTime && neededEnd <= layer->numSamples;
                continue;
            }
            stream->releaseBefore(std::max<int64_t>(static_cast<int64_t>(std::max(voice.position, 0.0)) - 1, 0));
            stream->neededBefore(static_cast<int64_t>(std::min(lastFrame, double(layer->length()))) + 1);
            onTime = waitOrCheck(voice, *stream, *layer, neededEnd) && onTime;
        }

        if (!onTime && !voice.starved)
        {
            voice.starved = true;
            voice.fadeOut(std::max(fadeStep, voice.isFading() ? voice.fadeStep : 0.0f));
            lateVoices.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

} // namespace tesk
