#pragma once

#include "editor/WidgetStyle.h"

namespace tesk
{

// The two dials beside the character dial (dynamics, expression): a ring of 21 ticks around a
// small icon, the caption below. iconKind 0 draws a sun, any other value two rings.
class WingMacroDial : public HoverSlider
{
public:
    WingMacroDial(const juce::String& label, int iconKind);

    void paint(juce::Graphics& g) override;

private:
    void paintIcon(juce::Graphics& g, juce::Colour colour) const;

    juce::String label;
    int iconKind;
};

// The large central character dial: 33 ticks, a fine highlight along the track, a wave icon.
class BigMacroDial : public HoverSlider
{
public:
    explicit BigMacroDial(const juce::String& label);

    void paint(juce::Graphics& g) override;

private:
    juce::String label;
};

} // namespace tesk
