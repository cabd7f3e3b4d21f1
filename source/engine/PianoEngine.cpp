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
    drift = {};
    output.prepare(sampleRate, maximumBlockSize);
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
    publishKeyStates();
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

    drift.advance(numSamples, sampleRate);
    const double semitones = static_cast<double>(params.tune) + pitchBend + drift.semitones(voicing.driftCents);
    const double pitchFactor = std::exp2(semitones / 12.0);

    buffer.setNotClear();
    float* left = buffer.getWritePointer(0, startSample);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer(1, startSample) : nullptr;

    for (auto& voice : voices)
        if (voice.active && voice.softLayer != nullptr)
            voice.rate = voice.baseRate * pitchFactor;

    // The reverb return of the whole call is weighted by the levels after its last sample.
    const float finalGain = smoothers.valueAfter(smoothedOutputGain, numSamples);
    const float finalPanLeft = smoothers.valueAfter(smoothedPanLeft, numSamples);
    const float finalPanRight = smoothers.valueAfter(smoothedPanRight, numSamples);

    // The reverb runs sample by sample, so a call longer than the send buffer is worked through
    // in pieces with exactly the result of one pass.
    for (int done = 0; done < numSamples;)
    {
        const int piece = std::min(numSamples - done, output.sendCapacity());
        const auto pieceOut = StereoOut{ left, right }.from(done);

        output.clearSend(piece);
        for (int offset = 0; offset < piece; offset += workBlockSize)
            renderWorkBlock(pieceOut.from(offset), offset, std::min(workBlockSize, piece - offset));
        output.finish(piece, finalGain, finalPanLeft, finalPanRight, pieceOut.left, pieceOut.right);

        done += piece;
    }

    publishKeyStates();
}

void PianoEngine::renderWorkBlock(StereoOut out, int sendOffset, int numSamples)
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

    micBuses.process(numSamples, voiceSum, noiseSum, micControlsFrom(controls), work.mix.span(),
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
