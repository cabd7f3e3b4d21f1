/*
 * Draws a small header knob in three columns: a caption right-aligned within the first 32 px, a 17
 * px knob body with a white pointer, and the value as text from x 56. HoverSlider handles the
 * horizontal or vertical drag, and valueChanged repaints so the text follows every change of
 * value.
 */
#include "editor/MiniHeaderKnob.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"

namespace tesk
{
namespace
{
constexpr int dragPixels = 130;
constexpr float knobX = 35.5f;
constexpr float knobDiameter = 17.0f;
constexpr float pointerLength = 6.5f;
constexpr int captionWidth = 32;
constexpr int valueTextX = 56;
} // namespace

MiniHeaderKnob::MiniHeaderKnob(const juce::String& labelToShow, bool isBipolar)
    : HoverSlider(RotaryHorizontalVerticalDrag, {dragPixels, true}), label(labelToShow), bipolar(isBipolar)
{
}

juce::String MiniHeaderKnob::valueText() const
{
    const auto p = static_cast<float>(proportion());
    if (!bipolar)
        return juce::String(juce::roundToInt(p * 100.0f)) + "%";

    // The centre reads 0, so proportion 0.75 gives +50% and 0.25 gives -50%. Only positive values
    // get a plus sign, so the centre shows "0%".
    const int n = juce::roundToInt((2.0f * p - 1.0f) * 100.0f);
    return (n > 0 ? "+" : "") + juce::String(n) + "%";
}

void MiniHeaderKnob::valueChanged()
{
    juce::Slider::valueChanged();
    repaint();
}

void MiniHeaderKnob::paint(juce::Graphics& g)
{
    const int h = getHeight();
    const float cy = static_cast<float>(h) / 2.0f;
    const bool active = isActive();

    g.setColour(Palette::textDim);
    g.setFont(makeLabelFont(9.0f));
    g.drawText(label, 0, 0, captionWidth, h, juce::Justification::centredRight, true);

    const juce::Rectangle<float> body(knobX, cy - knobDiameter / 2.0f, knobDiameter, knobDiameter);
    g.setColour(juce::Colour(0xff25272c));
    g.fillEllipse(body);
    g.setColour(active ? Palette::accent : juce::Colour(0xff646872));
    g.drawEllipse(body, 1.2f);

    const float angle = Arcs::miniPointer.angleAt(proportion());
    const float cx = knobX + knobDiameter / 2.0f;
    g.setColour(juce::Colours::white);
    // The angle counts clockwise from straight up, because sin moves the tip right and minus cos
    // moves it up the screen.
    g.drawLine(cx, cy, cx + pointerLength * std::sin(angle), cy - pointerLength * std::cos(angle), 1.4f);

    g.setColour(active ? Palette::accentLight : Palette::textBright);
    g.setFont(makeFont(9.5f, FontStyles::bold));
    g.drawText(valueText(), valueTextX, 0, getWidth() - valueTextX, h, juce::Justification::centredLeft, true);
}

} // namespace tesk
