#pragma once

#include "core/FactoryPresets.h"
#include "core/ParameterIds.h"
#include "core/UiEvent.h"
#include "engine/PianoEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

namespace tesk
{

// The object the host creates for each instance: identity, buses, parameters, presets and state,
// and the translation between the host's blocks and MIDI and the engine's operations.
class TeskPianoProcessor : public juce::AudioProcessor
{
public:
    TeskPianoProcessor();
    ~TeskPianoProcessor() override = default;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static const std::vector<FactoryPreset>& factoryPresets();
    static int clampedPresetIndex(int index);

    void applyPreset(int index);

    // Entry points for the editor (message thread). Events travel to the audio thread through a
    // lock-free queue and are played at the start of the next block.
    void pushNoteOn(int note, float velocity);
    void pushNoteOff(int note);
    void setSustainFromUi(bool down);

    const juce::String getName() const override { return "Tesk Piano"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 5.0; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // The block callback, written once for any engine with PianoEngine's operations so that tests
    // can watch the exact sequence of engine calls. Defined in core/ProcessBlock.h,
    // with the preparation that goes with it.
    template <typename Engine>
    void processBlockWith(Engine& target, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);
    template <typename Engine>
    void prepareToPlayWith(Engine& target, double sampleRate, int maximumBlockSize);

    PianoEngine engine;
    juce::AudioProcessorValueTreeState apvts;
    std::atomic<int32_t> presetIndex{0};

private:
    void queueUiEvent(const UiEvent& event);
    EngineParams takeParameterSnapshot() const;
    float rawValue(ParamIds::Index index) const { return rawValues[index]->load(std::memory_order_relaxed); }
    void setParameterNotifyingHost(ParamIds::Index index, float plainValue);

    static constexpr int uiQueueSize = 256;
    juce::AbstractFifo uiEventFifo{uiQueueSize};
    std::array<UiEvent, uiQueueSize> uiEvents{};
    std::atomic<float> lastSustain{0.0f};
    // Looked up once: the audio thread writes controller moves through these without a search by name.
    std::array<std::atomic<float>*, ParamIds::count> rawValues{};
    std::array<juce::RangedAudioParameter*, ParamIds::count> parameters{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TeskPianoProcessor)
};

} // namespace tesk
