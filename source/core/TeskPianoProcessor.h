#pragma once

#include "core/ControllerWriteBack.h"
#include "core/EditorScale.h"
#include "core/FactoryPresets.h"
#include "core/ParameterTable.h"
#include "core/PlayerSettings.h"
#include "core/ShownUserPreset.h"
#include "core/UiEvent.h"
#include "core/UserPresetFile.h"
#include "core/UserPresetLibrary.h"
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

    // User presets, on the message thread. They live in the data folder's "Presets" folder unless
    // a test or tool points elsewhere; the host's programs stay the factory presets.
    UserPresetLibrary userPresets() const;
    void setUserPresetFolder(const juce::File& folder) { userPresetFolder = folder; }
    // Saves the current sound under a name; gives why not, in words for the player, or nothing.
    juce::String saveUserPreset(const juce::String& name);
    // Applies a preset file as a restored state would; false, with nothing changed, when the file
    // is not a readable preset.
    bool loadUserPreset(const juce::File& file);
    bool isReadableUserPreset(const juce::File& file) const;
    bool deleteUserPreset(const juce::String& name);
    // The user preset last loaded or saved, followed by " *" once the sound no longer matches it,
    // or else the current program's name.
    juce::String getPresetDisplayName();
    // The user preset whose name is shown, or empty when a factory preset is.
    juce::String currentUserPresetName() const;

    // How the instrument plays: velocity curve and polyphony (message thread). A new polyphony
    // is ready for the next note; a lower one lets the voices above it ring out.
    PlayerSettings::Values getPlayerSettings() const noexcept { return playerSettings.load(); }
    void setPlayerSettings(const PlayerSettings::Values& values);
    // The last note played, as it came in and as it struck (any thread).
    LastStrike getLastStrike() const noexcept { return LastStrike::unpack(lastStrike.load(std::memory_order_relaxed)); }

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
    // The window's size as a factor of its design size, kept with the project. Written by the
    // editor when it is resized; read by a new window and by state saving, which some hosts do
    // off the message thread.
    std::atomic<float> editorScale{EditorScale::standard};

private:
    void queueUiEvent(const UiEvent& event);
    // The strike for a note-on's velocity under the player's curve; remembered for the window.
    float strikeFor(float velocity) noexcept;
    EngineParams takeParameterSnapshot() const;
    float rawValue(ParameterIndex index) const { return rawValues[index]->load(std::memory_order_relaxed); }
    // The value the audio thread plays with: a controller's move that the parameter does not hold
    // yet, or else the parameter's.
    float currentValue(ParameterIndex index) const;
    void setParameterNotifyingHost(ParameterIndex index, float plainValue);
    // A controller's move of its parameter, from the block callback (ControllerWriteBack).
    void writeBackFromAudioThread(ParameterIndex index, float plainValue);
    void replaceParameterState(juce::ValueTree tree);
    std::optional<UserPresetContent> readUserPreset(const juce::File& file) const;
    // Shows a user preset named by a restored state (not on the audio thread).
    void showRestoredUserPreset(const juce::String& name);

    static constexpr int uiQueueSize = 256;
    juce::AbstractFifo uiEventFifo{uiQueueSize};
    std::array<UiEvent, uiQueueSize> uiEvents{};
    std::atomic<float> lastSustain{0.0f};
    // Looked up once: the audio thread writes controller moves through these without a search by name.
    std::array<std::atomic<float>*, parameterTable.size()> rawValues{};
    std::array<juce::RangedAudioParameter*, parameterTable.size()> parameters{};
    ControllerWriteBack controllerWriteBack;

    // The editors open on this instance. Their parameter attachments must not be told of a
    // controller's move on the audio thread, so while one is open the moves go through
    // controllerWriteBack; with none, straight to the parameters, as the host expects.
    struct EditorWatch : juce::ComponentListener
    {
        explicit EditorWatch(ControllerWriteBack& w) : writeBack(w) {}
        void opened(juce::Component& editor);
        void componentBeingDeleted(juce::Component& editor) override;

        ControllerWriteBack& writeBack;
        std::atomic<int> open{0};
    } editorWatch{controllerWriteBack};

    juce::File userPresetFolder; // none: the data folder's
    ShownUserPreset shownUserPreset;
    // Whether the bar shows shownUserPreset. Cleared by a factory preset, which a host may choose
    // from any thread, so without a lock.
    std::atomic<bool> showingUserPreset{false};

    PlayerSettings playerSettings;
    std::atomic<uint32_t> lastStrike{0};
    uint32_t strikeCount = 0; // audio thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TeskPianoProcessor)
};

} // namespace tesk
