#pragma once

#include "editor/WidgetStyle.h"

namespace tesk
{

// The small knobs of the lower panel (reverb, tightness, hammers, pedal): a thin arc around a
// line icon. iconKind 0 waves, 1 crossed strings, 2 hammer, any other value pedal.
class LowerArcKnob : public HoverSlider
{
public:
    LowerArcKnob(const juce::String& label, int iconKind);

    // Where the arc and the icon are centred in the knob's box.
    static constexpr juce::Point<float> arcCentre{44.0f, 40.0f};

    void paint(juce::Graphics& g) override;

private:
    void paintIcon(juce::Graphics& g, juce::Point<float> centre) const;

    juce::String label;
    int iconKind;
};

} // namespace tesk
