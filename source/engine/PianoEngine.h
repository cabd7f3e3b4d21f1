#pragma once

#include "engine/EngineParams.h"
#include "samples/KeySlot.h"
#include "samples/SampleLocations.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tesk
{

// Bits of a key's display state.
enum KeyDisplayBits : uint8_t
{
    KeyHeld = 1,      // a sounding voice of this note is held by its key
    KeyPedalHeld = 2, // a sounding voice of this note is held only by a pedal
};

// The sound engine. Everything but the constructor runs on the audio thread; `voicing` and
// `keyStates` are the only members touched from outside it.
class PianoEngine
{
public:
    explicit PianoEngine(const SampleLocations& locations = SampleLocations::forThisMachine());

    void prepare(double newSampleRate);
    void reset();

    void noteOn(int note, float velocity);
    void noteOff(int note);
    void setSustain(bool down, float amount);
    void setSostenuto(bool down);
    void setSoftPedal(bool down);
    void setPitchBend(float semitones);
    void allNotesOff();
    void resetControllers();

    void render(juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const EngineParams& params);

    void loadSamples();

    // Sample library (filled once by loadSamples).
    std::array<KeySlot, 128> keySlots;
    std::vector<std::shared_ptr<SampleBuffer>> hammerSamples;
    std::shared_ptr<SampleBuffer> pedalDownSample;
    std::shared_ptr<SampleBuffer> pedalUpSample;
    juce::File sampleFolder;
    bool samplesLoaded = false;

    double sampleRate = 48000.0;

    EngineVoicing voicing;
    std::array<std::atomic<uint8_t>, 128> keyStates{};

private:
    SampleLocations sampleLocations;

    JUCE_DECLARE_NON_COPYABLE(PianoEngine)
};

} // namespace tesk
