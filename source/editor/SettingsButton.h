#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesk
{

// The small cog in the header that opens the playing settings: velocity curve and polyphony.
class SettingsButton : public juce::Button
{
public:
    SettingsButton();

    void paintButton(juce::Graphics& g, bool isHighlighted, bool isDown) override;
};

} // namespace tesk
