#include "engine/PianoEngine.h"

#include "engine/PianoTuning.h"
#include "samples/SampleLibraryCache.h"

#include <algorithm>
#include <cmath>

namespace tesk
{

namespace
{
constexpr double lowestUsableRate = 8000.0;
constexpr double fallbackRate = 48000.0;
template <size_t capacity> MicControls micControlsFrom(const SmoothedRun<capacity>& controls) noexcept
{
    MicControls mics{};
    mics.expression = controls[smoothedExpression];
    mics.character = controls[smoothedCharacter];
    for (const auto mic : allMics)
        mics.levels[mic] = controls[smoothedMicLevel(mic)];
    mics.brightness = controls[smoothedBrightness];
    mics.warmth = controls[smoothedWarmth];
    mics.presence = controls[smoothedPresence];
    mics.width = controls[smoothedWidth];
    return mics;
}
} // namespace

PianoEngine::PianoEngine(const SampleLocations& locations) : sampleLocations(locations)
{
    // The delay lines exist from the start, so even a block rendered before the first prepare
    // has somewhere to go.
    micBuses.prepare(sampleRate);
}

void PianoEngine::loadSamples()
{
    if (samplesLoaded && !followsSharedLibrary)
        return;
    // The same library unless the set was replaced since: stat calls only.
    auto shared = sharedSampleLibrary(sampleLocations);
    if (shared != library)
        useLibrary(std::move(shared));
    followsSharedLibrary = true;
}

void PianoEngine::useLibrary(std::shared_ptr<const SampleLibrary> newLibrary)
{
    followsSharedLibrary = false;
    // Voices that played the sounds before let go of them (and so of the folder they streamed
    // from, which an installer waits for); none plays at a prepare.
    for (auto& voice : voices)
    {
        voice.active = false;
        voice.softLayer.reset();
        voice.hardLayer.reset();
    }
    for (auto& noise : noiseVoices)
    {
        noise.active = false;
        noise.buffer.reset();
    }
    library = std::move(newLibrary);
    keySlots = library->keySlots;
    hammerSamples = library->hammerSamples;
    pedalDownSample = library->pedalDownSample;
    pedalUpSample = library->pedalUpSample;
    releaseSamples = library->releaseSamples;
    sampleFolder = library->sampleFolder;
    samplesLoaded = true;
}

void PianoEngine::prepare(double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate > lowestUsableRate ? newSampleRate : fallbackRate;
    loadSamples();
    const bool anyStreamed = std::any_of(keySlots.begin(), keySlots.end(), [](const KeySlot& key) {
        return std::any_of(key.layers.begin(), key.layers.begin() + std::clamp(key.layerCount, 0, mostVelocityLayers),
                           [](const auto& layer) { return layer != nullptr && layer->stream != nullptr; });
    });
    voiceStreams.prepare(voices, library, anyStreamed);
    smoothers.prepare(sampleRate, voicing);
    micBuses.prepare(sampleRate);
    clock = 0;
    followingTimeline = false;
    lastDriftShape = 0.0;
    driftGlideLength = std::max(1, static_cast<int>(tuning::timelineJump::driftGlideSeconds * sampleRate));
    output.prepare(sampleRate, maximumBlockSize);
    residueWatch.prepare(sampleRate);
    appliedParams.reset(); // the smoothers and the room start over and take the next call's
    reset();
}

void PianoEngine::reset()
{
    for (auto& voice : voices)
        voice.active = false;
    for (auto& noise : noiseVoices)
        noise.active = false;

    micBuses.reset();
    output.reset();
    driftGlideLeft = 0;
    residueWatch.restart();
    silent = true;
    publishKeyStates();
}

void PianoEngine::setPolyphony(int voiceCount)
{
    const int count = std::clamp(voiceCount, defaultPolyphony, mostVoices);
    voiceStreams.reserve(count);
    voiceLimit.store(count, std::memory_order_release);
}

// The smoothers and the room take the block's parameters and stand at them at once.
void PianoEngine::settleRamps(const EngineParams& hostParams) noexcept
{
    const EngineParams params = withNumbersOnly(hostParams);
    voicing = params.voicing;
    smoothers.setTargets(params);
    output.updateRoom(params);
    appliedParams = params;
    smoothers.settle();
    output.settleRamps();
}

void PianoEngine::followTimeline(std::optional<int64_t> position, const EngineParams& params) noexcept
{
    if (!position.has_value())
    {
        followingTimeline = false;
        return;
    }
    const bool starts = !followingTimeline;
    followingTimeline = true;
    // A start: the hammer noises rotate from the first again, as in a fresh instance. A jump while
    // playing (a loop, a locate) leaves the rotation going: a host whose positions do not step
    // by exactly its blocks would otherwise restart it at every block.
    if (starts)
        noiseCounter = 0;
    if (starts && silent && !anythingSounds())
        settleRamps(params);
    if (*position == clock)
        return; // playing on, or starting where the clock stands
    clock = *position;
    const bool ringing = !silent;
    micBuses.jumped(ringing);
    driftGlideFrom = lastDriftShape;
    driftGlideLeft = ringing ? driftGlideLength : 0;
}

bool PianoEngine::anythingSounds() const noexcept
{
    return std::any_of(voices.begin(), voices.end(), [](const Voice& v) { return v.active; })
           || std::any_of(noiseVoices.begin(), noiseVoices.end(), [](const NoiseVoice& v) { return v.active; });
}

double PianoEngine::driftShapeFor(int64_t end, int numSamples) noexcept
{
    double shape = PitchDrift::shapeAt(end, sampleRate);
    if (driftGlideLeft > 0)
    {
        driftGlideLeft = std::max(0, driftGlideLeft - numSamples);
        const double newShare = 1.0 - static_cast<double>(driftGlideLeft) / driftGlideLength;
        shape = driftGlideFrom + (shape - driftGlideFrom) * newShare;
    }
    lastDriftShape = shape;
    return shape;
}

// Taken at the end of each of the residue watch's windows, which lie on a grid of the clock: an
// engine that sleeps and one that does not, and engines given blocks of any size, set their tails
// to zero at the same sample.
void PianoEngine::settleIfDecayed() noexcept
{
    residueWatch.closeWindow();
    using tuning::silence::floor;
    if (!residueWatch.lastWindowWasQuiet() || anythingSounds() || !micBuses.isQuieterThan(floor)
        || !output.isSendQuieterThan(floor)
        || !(residueWatch.hasStoppedDecaying() || output.isReverbQuieterThan(floor)))
        return;

    micBuses.reset();
    output.reset();
    driftGlideLeft = 0;
    residueWatch.restart();
    silent = true;
    voiceStreams.keepAhead(voices, 0, sampleRate); // the readers let go of the voices that ended
}

// What a stretch of silence does to a silent engine: the smoothers and the room's ramps move on,
// and the output is exact zero. Every filter, delay line and the reverb hold exact zeros, which
// zero input leaves as they are (a ring of zeros sounds the same from any position).
void PianoEngine::sleepThrough(StereoOut out, int numSamples) noexcept
{
    smoothers.skip(numSamples);
    output.skipSilence(numSamples);
    std::fill_n(out.left, numSamples, 0.0f);
    if (out.right != nullptr)
        std::fill_n(out.right, numSamples, 0.0f);
}

int PianoEngine::activeVoiceCount() const noexcept
{
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.active; }));
}

void PianoEngine::render(juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                         const EngineParams& hostParams)
{
    if (numSamples < 1)
        return;

    const EngineParams params = withNumbersOnly(hostParams);
    voicing = params.voicing;
    // The smoothers' targets and the room follow the parameters alone, so a call with the
    // parameters of the last one would set each to what it already is.
    if (!appliedParams.has_value() || !sameSettings(params, *appliedParams))
    {
        smoothers.setTargets(params);
        output.updateRoom(params);
        appliedParams = params;
    }

    const int64_t position = clock;
    clock += numSamples;

    buffer.setNotClear();
    float* left = buffer.getWritePointer(0, startSample);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer(1, startSample) : nullptr;

    if (silent && anythingSounds())
        silent = false;
    if (silent && sleepAllowed)
    {
        sleepThrough(StereoOut{ left, right }, numSamples);
        return;
    }

    // The reverb return of the whole call is weighted by the levels after its last sample.
    const float finalGain = smoothers.valueAfter(smoothedOutputGain, numSamples);
    const float finalPanLeft = smoothers.valueAfter(smoothedPanLeft, numSamples);
    const float finalPanRight = smoothers.valueAfter(smoothedPanRight, numSamples);

    // The reverb runs sample by sample, so a call longer than the send buffer is worked through
    // in pieces with exactly the result of one pass. A piece also ends where a window of the
    // residue watch does.
    for (int done = 0; done < numSamples;)
    {
        const int toWindowEnd = residueWatch.samplesToWindowEnd(position + done);
        const int piece = std::min({ numSamples - done, output.sendCapacity(), toWindowEnd });
        residueWatch.noteSounding(anythingSounds());
        const auto pieceOut = StereoOut{ left, right }.from(done);

        output.clearSend(piece);
        // Work blocks end on the clock's grid of workBlockSize samples, whose cells each play at
        // one pitch: the drift is the position's, however the host cuts its blocks.
        for (int offset = 0; offset < piece;)
        {
            const int64_t at = position + done + offset;
            const auto intoCell = static_cast<int>(((at % workBlockSize) + workBlockSize) % workBlockSize);
            const int count = std::min(piece - offset, workBlockSize - intoCell);
            setVoiceRates(params, at - intoCell + workBlockSize, count);
            renderWorkBlock(pieceOut.from(offset), offset, count, at);
            offset += count;
        }
        output.finish(piece, finalGain, finalPanLeft, finalPanRight, pieceOut.left, pieceOut.right);
        residueWatch.notePeak(output.returnPeak(piece));

        done += piece;
        if (piece == toWindowEnd && !silent)
            settleIfDecayed();
    }

    publishKeyStates();
}

void PianoEngine::setVoiceRates(const EngineParams& params, int64_t cellEnd, int numSamples) noexcept
{
    const double semitones = static_cast<double>(params.tune) + pitchBend
                             + PitchDrift::semitones(driftShapeFor(cellEnd, numSamples), voicing.driftCents);
    const double pitchFactor = std::exp2(semitones / 12.0);
    for (auto& voice : voices)
        if (voice.active && voice.softLayer != nullptr)
            voice.rate = voice.baseRate * pitchFactor;
}

void PianoEngine::renderWorkBlock(StereoOut out, int sendOffset, int numSamples, int64_t position)
{
    smoothers.advance(numSamples, controls);

    const float* pedal = controls[smoothedPedal];
    for (int i = 0; i < numSamples; ++i)
        work.lift[static_cast<size_t>(i)] = sustainDown ? 1.0f + tuning::voiceLevel::sustainResonanceLift * pedal[i] : 1.0f;

    const auto voiceSum = work.voices.span();
    std::fill_n(voiceSum.left, numSamples, 0.0f);
    std::fill_n(voiceSum.right, numSamples, 0.0f);
    voiceStreams.keepAhead(voices, numSamples, sampleRate);
    voiceGroups.render(voices, numSamples, work.lift.data(), voiceSum.left, voiceSum.right);

    const auto noiseSum = work.noises.span();
    std::fill_n(noiseSum.left, numSamples, 0.0f);
    std::fill_n(noiseSum.right, numSamples, 0.0f);
    for (auto& noise : noiseVoices)
        if (noise.active && noise.buffer != nullptr)
            noise.render(numSamples, controls[noise.kind == NoiseKind::Hammer ? smoothedHammers : smoothedPedal],
                         noiseSum.left, noiseSum.right);

    micBuses.process(numSamples, position, voiceSum, noiseSum, micControlsFrom(controls), work.mix.span(),
                     work.presence.span());

    const OutputControls levels{ controls[smoothedBrightness], controls[smoothedCharacter], controls[smoothedReverb],
                                 controls[smoothedOutputGain], controls[smoothedPanLeft],   controls[smoothedPanRight] };
    output.processDirect(numSamples, sendOffset, work.mix.span(), work.presence.span(), levels, out);
}

void PianoEngine::publishKeyStates() noexcept
{
    const auto states = keyDisplayStates(voices);
    for (size_t note = 0; note < states.size(); ++note)
        keyStates[note].store(states[note], std::memory_order_relaxed);
}

} // namespace tesk
