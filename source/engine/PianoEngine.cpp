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
} // namespace

PianoEngine::PianoEngine(const SampleLocations& locations) : sampleLocations(locations)
{
    // The delay lines exist from the start, so even a block rendered before the first prepare
    // has somewhere to go.
    micBuses.prepare(sampleRate);
}

void PianoEngine::loadSamples()
{
    if (!samplesLoaded)
        useLibrary(sharedSampleLibrary(sampleLocations));
}

void PianoEngine::useLibrary(std::shared_ptr<const SampleLibrary> newLibrary)
{
    library = std::move(newLibrary);
    keySlots = library->keySlots;
    hammerSamples = library->hammerSamples;
    pedalDownSample = library->pedalDownSample;
    pedalUpSample = library->pedalUpSample;
    sampleFolder = library->sampleFolder;
    samplesLoaded = true;
}

void PianoEngine::prepare(double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate > lowestUsableRate ? newSampleRate : fallbackRate;
    loadSamples();
    smoothers.prepare(sampleRate, voicing);
    micBuses.prepare(sampleRate);
    drift = {};
    output.prepare(sampleRate, maximumBlockSize);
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
    smoothers.setTargets(params);
    output.updateRoom(params);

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
        float* pieceLeft = left + done;
        float* pieceRight = right != nullptr ? right + done : nullptr;

        output.clearSend(piece);
        for (int offset = 0; offset < piece; offset += workBlockSize)
            renderWorkBlock(pieceLeft + offset, pieceRight != nullptr ? pieceRight + offset : nullptr, offset,
                            std::min(workBlockSize, piece - offset));
        output.finish(piece, finalGain, finalPanLeft, finalPanRight, pieceLeft, pieceRight);

        done += piece;
    }

    publishKeyStates();
}

void PianoEngine::renderWorkBlock(float* left, float* right, int sendOffset, int numSamples)
{
    smoothers.advance(numSamples, controls);

    const float* pedal = controls[smoothedPedal];
    for (int i = 0; i < numSamples; ++i)
        work.lift[static_cast<size_t>(i)] = sustainDown ? 1.0f + tuning::voiceLevel::sustainResonanceLift * pedal[i] : 1.0f;

    std::fill_n(work.voiceL.begin(), numSamples, 0.0f);
    std::fill_n(work.voiceR.begin(), numSamples, 0.0f);
    voiceGroups.render(voices, numSamples, work.lift.data(), work.voiceL.data(), work.voiceR.data());

    std::fill_n(work.noiseL.begin(), numSamples, 0.0f);
    std::fill_n(work.noiseR.begin(), numSamples, 0.0f);
    for (auto& noise : noiseVoices)
        if (noise.active && noise.buffer != nullptr)
            noise.render(numSamples, controls[noise.kind == NoiseKind::Hammer ? smoothedHammers : smoothedPedal],
                         work.noiseL.data(), work.noiseR.data());

    const MicControls mics{ controls[smoothedExpression], controls[smoothedCharacter], controls[smoothedRibbon],
                            controls[smoothedClose],      controls[smoothedAmbience],  controls[smoothedBrightness],
                            controls[smoothedWarmth],     controls[smoothedPresence],  controls[smoothedWidth] };
    micBuses.process(numSamples, work.voiceL.data(), work.voiceR.data(), work.noiseL.data(), work.noiseR.data(), mics,
                     work.mixL.data(), work.mixR.data(), work.presenceL.data(), work.presenceR.data());

    const OutputControls out{ controls[smoothedBrightness], controls[smoothedCharacter], controls[smoothedReverb],
                              controls[smoothedOutputGain], controls[smoothedPanLeft],   controls[smoothedPanRight] };
    output.processDirect(numSamples, sendOffset, work.mixL.data(), work.mixR.data(), work.presenceL.data(),
                         work.presenceR.data(), out, left, right);
}

void PianoEngine::publishKeyStates() noexcept
{
    const auto states = keyDisplayStates(voices);
    for (size_t note = 0; note < states.size(); ++note)
        keyStates[note].store(states[note], std::memory_order_relaxed);
}

} // namespace tesk
