#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tesk
{

// The bar in the header that shows the current preset's name; a click asks the owner to open the
// preset list.
class PresetBarWidget : public juce::Component
{
public:
    PresetBarWidget();

    // Called on every timer tick by the owner, so an unchanged name must not repaint.
    void setPresetName(const juce::String& name);
    const juce::String& getPresetName() const { return presetName; }

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    // A combo box to assistive technology: named "Preset", valued with the shown name, and
    // pressing it opens the list.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void()> onClick;

private:
    juce::String presetName{"Original"};
    bool hovered = false;
};

} // namespace tesk
