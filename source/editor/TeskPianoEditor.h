#pragma once

#include "core/EditorScale.h"
#include "editor/EditorFace.h"
#include "editor/HeaderVolumeSlider.h"
#include "editor/LowerArcKnob.h"
#include "editor/MacroDials.h"
#include "editor/MicChannelFader.h"
#include "editor/MiniHeaderKnob.h"
#include "editor/PianoKeyboard.h"
#include "editor/PillToggleSwitch.h"
#include "editor/PlayerSettingsPanel.h"
#include "editor/PresetBarWidget.h"
#include "editor/PresetDropdownOverlay.h"
#include "editor/PresetNamePrompt.h"
#include "editor/ScaleGrip.h"
#include "editor/SettingsButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

namespace tesk
{

class TeskPianoProcessor;

// The plug-in window: the rendered background, the header title, a custom widget on every well and
// slot of the picture, each bound to its parameter, and the playable keyboard. It keeps no musical
// state of its own, so it can be closed and reopened at any time. It can be resized, aspect ratio
// kept, between the scales of EditorScale; everything inside is laid out at the design size on one
// face component that a single transform scales.
class TeskPianoEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int refreshHz = 30;

    explicit TeskPianoEditor(TeskPianoProcessor& processor);
    ~TeskPianoEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;

    // Opens the preset list under the preset bar, or closes it when it is open. Below the factory
    // presets it offers "Save As…", the user presets and, while one is shown, its "Delete".
    void openPresetDropdown();

    // Opens the playing settings (velocity curve, polyphony) under the header, or closes them.
    void openSettingsPanel();
    PlayerSettingsPanel* getSettingsPanel() { return settingsPanel.get(); }

    // Opens the panel that asks for a name to save the current sound under.
    void openNamePrompt();
    PresetNamePrompt* getNamePrompt() { return namePrompt.get(); }

    // The list panel for a number of presets, directly under the preset bar.
    static juce::Rectangle<int> presetListArea(int numPresets);

    // The window's size as a factor of its design size.
    float getScale() const;
    // Resizes the window to a scale, limited to the allowed range.
    void setScale(float scale);

    // The content at design size; the controls are its children.
    EditorFace& getFace() { return face; }

protected:
    // Whether a key is down right now; the real keyboard unless a test says otherwise.
    virtual bool isKeyDown(int keyCode) const;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void timerCallback() override;
    void addWidgets();
    void attach(juce::Slider& slider, const char* parameterId, juce::Rectangle<int> bounds,
                std::unique_ptr<SliderAttachment>& attachment);
    void attach(juce::Button& button, const char* parameterId, juce::Rectangle<int> bounds,
                std::unique_ptr<ButtonAttachment>& attachment);
    juce::String currentPresetName() const;
    juce::String parameterName(const char* parameterId) const;

    struct PresetListEntry
    {
        enum class Kind
        {
            factory,
            saveAs,
            user,
            unreadable,
            remove
        };
        Kind kind;
        juce::String text;
        juce::File file;      // user presets
        int factoryIndex;     // factory presets
    };
    std::vector<PresetListEntry> presetListEntries() const;
    int currentPresetRow(const std::vector<PresetListEntry>& entries) const;
    void choosePresetListEntry(const PresetListEntry& entry);
    void closeNamePrompt();
    void closeNamePromptLater();
    void releaseEverythingHeld();
    void closeSettingsPanel();

    TeskPianoProcessor& processorRef;
    EditorFace face;
    std::unique_ptr<ScaleGrip> scaleGrip;
    float scaleWritten = EditorScale::standard; // the scale this window last gave the processor

    SettingsButton settingsButton;
    PresetBarWidget presetBar;
    MiniHeaderKnob tuneKnob{"TUNE", true};
    MiniHeaderKnob panKnob{"PAN", true};
    HeaderVolumeSlider volumeSlider;
    std::array<std::unique_ptr<SliderAttachment>, 3> headerAttachments;

    WingMacroDial dynamicsDial{"DYNAMICS", 0};
    BigMacroDial characterDial{"CHARACTER"};
    WingMacroDial expressionDial{"EXPRESSION", 1};
    std::array<std::unique_ptr<SliderAttachment>, 3> macroAttachments;

    MicChannelFader ribbonFader{"Ribbon"}, closeFader{"Close"}, ambienceFader{"Ambience"};
    PillToggleSwitch ribbonSwitch, closeSwitch, ambienceSwitch;
    std::array<std::unique_ptr<SliderAttachment>, 3> micFaderAttachments;
    std::array<std::unique_ptr<ButtonAttachment>, 3> micSwitchAttachments;

    LowerArcKnob reverbKnob{"REVERB", 0}, tightnessKnob{"TIGHTNESS", 1}, hammersKnob{"HAMMERS", 2},
        pedalKnob{"PEDAL", 3};
    std::array<std::unique_ptr<SliderAttachment>, 4> lowerAttachments;

    PianoKeyboard keyboard;
    std::unique_ptr<PresetDropdownOverlay> presetDropdown;
    std::unique_ptr<PresetNamePrompt> namePrompt;
    std::unique_ptr<PlayerSettingsPanel> settingsPanel;
    juce::String nameToReplace; // an existing preset's name, once Save was pressed for it
    bool spaceHeld = false;
    std::set<int> heldKeyNotes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TeskPianoEditor)
};

} // namespace tesk
