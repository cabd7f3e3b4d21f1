#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesk
{

// The master-volume slider in the header: "VOL", a short track and the slider position as a
// percentage (the position, not decibels).
class HeaderVolumeSlider : public juce::Slider
{
public:
    HeaderVolumeSlider();

    void paint(juce::Graphics& g) override;
    void valueChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;

    juce::String valueText() const;
};

} // namespace tesk
