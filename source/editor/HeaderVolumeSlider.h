#pragma once

#include "editor/WidgetStyle.h"

namespace tesk
{

// The master-volume slider in the header: "VOL", a short track and the slider position as a
// percentage (the position, not decibels).
class HeaderVolumeSlider : public HoverSlider
{
public:
    HeaderVolumeSlider();

    void paint(juce::Graphics& g) override;

    juce::String valueText() const;
};

} // namespace tesk
