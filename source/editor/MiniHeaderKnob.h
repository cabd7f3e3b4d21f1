#pragma once

#include "editor/WidgetStyle.h"

namespace tesk
{

// The small knobs in the header (tune, pan): caption left, a tiny knob, the value text right.
// A bipolar knob shows its position relative to the centre, as a signed percentage of half the
// range, not the parameter's own unit.
class MiniHeaderKnob : public HoverSlider
{
public:
    MiniHeaderKnob(const juce::String& label, bool bipolar);

    void paint(juce::Graphics& g) override;
    void valueChanged() override;

    juce::String valueText() const;

private:
    juce::String label;
    bool bipolar;
};

} // namespace tesk
