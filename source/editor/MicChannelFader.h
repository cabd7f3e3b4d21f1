#pragma once

#include "editor/WidgetStyle.h"

namespace tesk
{

// A vertical microphone-level fader with its caption underneath. It never shows its value as text
// and lights up on hover only, not while pressed.
class MicChannelFader : public HoverSlider
{
public:
    explicit MicChannelFader(const juce::String& label);

    void paint(juce::Graphics& g) override;

private:
    juce::String label;
};

} // namespace tesk
