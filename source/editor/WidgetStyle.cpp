/*
 * Small drawing and input helpers shared by the dials, knobs, faders and panels, plus HoverSlider,
 * which the widgets build on. Value arcs and ticks are drawn from a slider's proportion along its
 * travel, which proportionOf reads from the slider itself. Arrow keys change that same proportion
 * rather than the raw value.
 */
#include "editor/WidgetStyle.h"

#include "editor/Palette.h"

namespace tesk
{
namespace WidgetStyle
{

bool shouldDrawValueArc(double proportion)
{
    // Strictly greater, so a proportion of exactly 0.005 still draws no arc.
    return proportion > minimumArcProportion;
}

bool isTickLit(double tickPosition, double proportion)
{
    // Example: a tick at 0.5 with proportion 0.495 gives 0.505, so the tick lights.
    return tickPosition <= proportion + tickTolerance;
}

juce::String percentText(double value)
{
    // Example: 0.123 becomes 12.3, which rounds to 12 and gives "12%".
    return juce::String(juce::roundToInt(value * 100.0)) + "%";
}

double proportionOf(const juce::Slider& slider)
{
    // The framework's conversion is not marked const, though it changes nothing.
    return const_cast<juce::Slider&>(slider).valueToProportionOfLength(slider.getValue());
}

juce::Point<float> pointOnCircle(juce::Point<float> centre, float radius, float angle)
{
    // Screen y grows downward, so an angle of 0 points straight up. An angle of pi/2 lands at
    // centre.x + radius on the centre's height, which matches the clockwise angles of ArcFamily.
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

void strokeRounded(juce::Graphics& g, const juce::Path& path, float width)
{
    g.strokePath(path, juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void strokeArc(juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    juce::Path arc;
    arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    strokeRounded(g, arc, width);
}

void drawCaption(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.drawText(text, area, juce::Justification::centred, true);
}

void drawPanel(juce::Graphics& g, juce::Rectangle<float> area)
{
    constexpr float corner = 7.0f;
    g.setColour(juce::Colour(0xf61b1d21));
    g.fillRoundedRectangle(area, corner);
    g.setColour(Palette::accent.withAlpha(0.45f));
    // Inset by half a pixel so the one-pixel edge falls inside the filled area.
    g.drawRoundedRectangle(area.reduced(0.5f), corner, 1.0f);
}

void applySliderSettings(juce::Slider& slider, const SliderSettings& settings)
{
    // A zero or negative value leaves the slider's own drag sensitivity in place.
    if (settings.dragPixels > 0)
        slider.setMouseDragSensitivity(settings.dragPixels);
    slider.setScrollWheelEnabled(settings.wheel);
}

} // namespace WidgetStyle

bool WidgetStyle::moveByArrowKey(juce::Slider& slider, const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Returning false leaves these key combinations to other handlers.
    if (modifiers.isCommandDown() || modifiers.isAltDown() || modifiers.isCtrlDown())
        return false;

    const int code = key.getKeyCode();
    const int direction = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey   ? 1
                          : code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey ? -1
                                                                                              : 0;
    if (direction == 0)
        return false;

    const double step = modifiers.isShiftDown() ? 0.001 : 0.01;
    // Stepping the proportion rather than the value keeps each press an even distance along a
    // skewed range. Example: 0.995 + 0.01 is limited to 1.0, and the key still counts as handled.
    const double proportion = juce::jlimit(0.0, 1.0, proportionOf(slider) + direction * step);
    // Through the slider, so its attachment passes the change on to the parameter and the host.
    slider.setValue(slider.proportionOfLengthToValue(proportion), juce::sendNotificationSync);
    return true;
}

HoverSlider::HoverSlider(SliderStyle style, const WidgetStyle::SliderSettings& settings)
    : juce::Slider(style, juce::Slider::NoTextBox)
{
    WidgetStyle::applySliderSettings(*this, settings);
}

void HoverSlider::mouseEnter(const juce::MouseEvent& e)
{
    // The base class runs first so the slider's own hover handling is kept. The repaint then
    // redraws the active look.
    juce::Slider::mouseEnter(e);
    hovered = true;
    repaint();
}

void HoverSlider::mouseExit(const juce::MouseEvent& e)
{
    juce::Slider::mouseExit(e);
    hovered = false;
    repaint();
}

} // namespace tesk
