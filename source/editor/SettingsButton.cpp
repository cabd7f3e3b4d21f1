/*
 * Paints the header's settings button as a dark rounded box with a cog. The cog is a single path:
 * eight trapezoid teeth joined around the wheel, with a round hole cut out by even-odd filling.
 * Hover, press and the toggle state, which the owner sets while the panel is open, switch the
 * outline and cog to the accent colour.
 */
#include "editor/SettingsButton.h"

#include "editor/Palette.h"

#include <cmath>

namespace tesk
{
namespace
{
constexpr int teeth = 8;
constexpr float outerRadius = 8.0f; // at the tips of the teeth
constexpr float rootRadius = 6.2f;  // where the teeth stand on the wheel
constexpr float holeRadius = 2.6f;
} // namespace

SettingsButton::SettingsButton() : juce::Button("Settings")
{
    setTitle("Playing settings");
    setDescription("Velocity curve and polyphony");
    setTooltip("Playing settings");
}

void SettingsButton::paintButton(juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    // The toggle state keeps the button lit while the settings panel is open.
    const bool active = isHighlighted || isDown || getToggleState();
    g.setColour(juce::Colour(0x88141518));
    g.fillRoundedRectangle(bounds, 6.0f);
    g.setColour(active ? Palette::accent.withAlpha(0.8f) : juce::Colour(0x33e8eaed));
    g.drawRoundedRectangle(bounds, 6.0f, 1.0f);

    // A cog: each tooth a trapezoid on the wheel, the wheel with a hole through it.
    const auto centre = bounds.getCentre();
    juce::Path cog;
    constexpr float pi = juce::MathConstants<float>::pi;
    for (int i = 0; i < teeth; ++i)
    {
        // Angles run clockwise from straight up, because x uses sin and y uses −cos; tooth 2 has
        // middle π/2 and points right.
        const float middle = 2.0f * pi * static_cast<float>(i) / teeth;
        // About 0.216 radians half-width at the root and 0.126 at the tip, so each tooth narrows
        // outwards.
        const float halfRoot = pi / teeth * 0.55f, halfTip = pi / teeth * 0.32f;
        const auto at = [centre](float radius, float angle) {
            return centre.translated(radius * std::sin(angle), -radius * std::cos(angle));
        };
        const auto a = at(rootRadius, middle - halfRoot), b = at(outerRadius, middle - halfTip);
        const auto c = at(outerRadius, middle + halfTip), d = at(rootRadius, middle + halfRoot);
        if (i == 0)
            cog.startNewSubPath(a);
        else
            cog.lineTo(a);
        cog.lineTo(b);
        cog.lineTo(c);
        cog.lineTo(d);
    }
    cog.closeSubPath();
    cog.addEllipse(centre.x - holeRadius, centre.y - holeRadius, 2.0f * holeRadius, 2.0f * holeRadius);
    // Even-odd filling leaves the inner circle empty, so the hole shows through.
    cog.setUsingNonZeroWinding(false);
    g.setColour(active ? Palette::accent : Palette::textDim);
    g.fillPath(cog);
}

} // namespace tesk
