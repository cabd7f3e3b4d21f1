#pragma once

#include "core/PlayerSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tesk
{

// One choice among a few, drawn as a small pill that lights when chosen. A radio button to
// assistive technology.
class ChoiceButton : public juce::Button
{
public:
    ChoiceButton(const juce::String& label, int radioGroup);
    void paintButton(juce::Graphics& g, bool isHighlighted, bool isDown) override;
};

// The curve from played to struck velocity, with the last note played marked on it.
class VelocityCurveGraph : public juce::Component
{
public:
    void show(VelocityCurve curve, int fixedVelocity, LastStrike last);
    void paint(juce::Graphics& g) override;

private:
    VelocityCurve curve = VelocityCurve::linear;
    int fixedVelocity = FixedVelocity::standard;
    LastStrike last;
};

// The playing settings, opened from the header: the velocity curve (or one fixed velocity), with
// the last note's velocity shown as it comes in and as it strikes, and the polyphony. Like the
// preset list it covers the window, so that a click beside the panel closes it; Escape closes it
// too. Keys it does not use go on to the window, so the computer keyboard still plays.
class PlayerSettingsPanel : public juce::Component
{
public:
    // Where the panel sits in the window, in design units.
    static juce::Rectangle<int> panelArea();

    PlayerSettingsPanel(const PlayerSettings::Values& initial, std::function<void(const PlayerSettings::Values&)> onChange,
                        std::function<void()> onClose);

    // Called by the window's timer: repaint only when something changed.
    void showLastStrike(LastStrike strike);
    void showSettings(const PlayerSettings::Values& current);

    PlayerSettings::Values getValues() const { return values; }
    ChoiceButton& curveButton(VelocityCurve curve);
    ChoiceButton& polyphonyButton(int voices);
    juce::Slider& fixedVelocitySlider() { return fixedSlider; }
    juce::String lastNoteText() const { return lastNote.getText(); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    void choose(const PlayerSettings::Values& chosen);
    void showValues();

    PlayerSettings::Values values;
    std::function<void(const PlayerSettings::Values&)> onChange;
    std::function<void()> onClose;
    LastStrike shownStrike;

    juce::Label title, curveCaption, fixedCaption, polyphonyCaption, lastNote;
    std::array<std::unique_ptr<ChoiceButton>, velocityCurves.size()> curveButtons;
    juce::Slider fixedSlider{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    VelocityCurveGraph graph;
    std::array<std::unique_ptr<ChoiceButton>, polyphonyChoices.size()> polyphonyButtons;
};

} // namespace tesk
