/*
 * Paints a toggle button as a pill with a white round knob, which sits at the right end when on
 * and at the left end when off. Toggling itself is left to the ToggleButton base.
 */
#include "editor/PillToggleSwitch.h"

#include "editor/Palette.h"

namespace tesk
{
namespace
{
constexpr int inset = 2;
constexpr float knobInset = 1.8f;
} // namespace

PillToggleSwitch::PillToggleSwitch() : juce::ToggleButton(juce::String())
{
    setClickingTogglesState(true);
}

void PillToggleSwitch::paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto b = getLocalBounds();
    const bool on = getToggleState();

    g.setColour(on ? (shouldDrawButtonAsHighlighted ? Palette::accentLight : Palette::accent) : Palette::switchOff);
    const auto px = static_cast<float>(b.getX() + inset);
    const auto py = static_cast<float>(b.getY() + inset);
    const auto pw = static_cast<float>(std::max(b.getWidth() - 2 * inset, 0));
    const auto ph = static_cast<float>(std::max(b.getHeight() - 2 * inset, 0));
    // A corner radius of half the height makes both ends full half-circles. For 36 × 20 bounds,
    // the pill is 32 × 16 and the knob is 12.4 across, at x 3.8 when off or 19.8 when on.
    g.fillRoundedRectangle(px, py, pw, ph, ph * 0.5f);

    const float d = ph - 2.0f * knobInset;
    const float knobX = on ? px + pw - d - knobInset : px + knobInset;
    g.setColour(juce::Colours::white);
    g.fillEllipse(knobX, py + knobInset, d, d);
}

} // namespace tesk
