#include "engine/PianoEngine.h"

namespace tesk
{

PianoEngine::PianoEngine(const SampleLocations& locations) : sampleLocations(locations)
{
    loadSamples();
}

void PianoEngine::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 8000.0 ? newSampleRate : 48000.0;
    loadSamples();
    reset();
}

void PianoEngine::reset()
{
    for (auto& state : keyStates)
        state.store(0, std::memory_order_relaxed);
}

void PianoEngine::noteOn(int, float) {}
void PianoEngine::noteOff(int) {}
void PianoEngine::setSustain(bool, float) {}
void PianoEngine::setSostenuto(bool) {}
void PianoEngine::setSoftPedal(bool) {}
void PianoEngine::setPitchBend(float) {}
void PianoEngine::allNotesOff() {}
void PianoEngine::resetControllers() {}

void PianoEngine::render(juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                         const EngineParams& params)
{
    if (numSamples < 1)
        return;

    voicing = params.voicing;
    const int channels = juce::jmin(2, buffer.getNumChannels());
    for (int channel = 0; channel < channels; ++channel)
        buffer.clear(channel, startSample, numSamples);
    buffer.setNotClear();
}

} // namespace tesk
