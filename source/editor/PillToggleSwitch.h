#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesk
{

// A small pill-shaped on/off switch without text; a click toggles it once.
class PillToggleSwitch : public juce::ToggleButton
{
public:
    PillToggleSwitch();

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

} // namespace tesk
