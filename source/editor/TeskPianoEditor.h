#pragma once

#include "editor/HeaderVolumeSlider.h"
#include "editor/LowerArcKnob.h"
#include "editor/MacroDials.h"
#include "editor/MicChannelFader.h"
#include "editor/MiniHeaderKnob.h"
#include "editor/PianoKeyboard.h"
#include "editor/PillToggleSwitch.h"
#include "editor/PresetBarWidget.h"
#include "editor/PresetDropdownOverlay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <set>

namespace tesk
{

class TeskPianoProcessor;

// The plug-in window: the rendered background, the header title, a custom widget on every well and
// slot of the picture, each bound to its parameter, and the playable keyboard. It keeps no musical
// state of its own, so it can be closed and reopened at any time.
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

    // Opens the preset list under the preset bar, or closes it when it is open.
    void openPresetDropdown();

    // The list panel for a number of presets, directly under the preset bar.
    static juce::Rectangle<int> presetListArea(int numPresets);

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
    void releaseEverythingHeld();

    TeskPianoProcessor& processorRef;
    juce::Image backgroundImage;
    juce::Image logoImage;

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
    bool spaceHeld = false;
    std::set<int> heldKeyNotes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TeskPianoEditor)
};

} // namespace tesk
