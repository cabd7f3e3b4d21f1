/*
 * Paints the lower panel's knobs: a track arc, a value arc, one of four line icons, a white dot at
 * the value angle, and a caption. Angles come from Arcs::lower. While dragging, the caption shows
 * the value as a percentage instead of the label. Icons are drawn at fixed offsets from arcCentre,
 * sized around iconSize.
 */
#include "editor/LowerArcKnob.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"

namespace tesk
{
namespace
{
constexpr int dragPixels = 160;

constexpr float radius = 30.0f;
constexpr float iconSize = 16.0f;

enum IconKind
{
    waves = 0,
    crossedStrings = 1,
    hammer = 2,
};

void drawWaves(juce::Graphics& g, float cx, float cy)
{
    constexpr float spacing = 4.2f;
    // Three identical S-curves stacked 4.2 apart, each spanning 1.04 × iconSize across.
    for (const float yk : {cy - spacing, cy, cy + spacing})
    {
        juce::Path wave;
        wave.startNewSubPath(cx - 0.52f * iconSize, yk + 1.8f);
        wave.cubicTo(cx - 0.2f * iconSize, yk - 3.5f, cx + 0.2f * iconSize, yk + 3.5f, cx + 0.52f * iconSize,
                     yk - 1.8f);
        WidgetStyle::strokeRounded(g, wave, 1.25f);
    }
}

void drawCrossedStrings(juce::Graphics& g, float cx, float cy)
{
    g.drawLine(cx - 8.0f, cy + 5.0f, cx + 8.0f, cy - 5.0f, 1.25f);
    g.drawLine(cx - 6.5f, cy - 4.5f, cx + 6.5f, cy + 4.5f, 1.25f);
    g.drawLine(cx - 1.8f, cy - 8.0f, cx + 1.8f, cy + 8.0f, 1.1f);
}

void drawHammer(juce::Graphics& g, float cx, float cy)
{
    g.drawLine(cx - 6.5f, cy + 6.5f, cx + 2.5f, cy - 2.5f, 1.4f);
    juce::Path head;
    head.addRoundedRectangle(cx - 1.0f, cy - 7.5f, 8.5f, 5.0f, 1.8f);
    constexpr float headTilt = -0.65f;
    // The head is built level, then turned by -0.65 radians about a point near its own middle, so
    // it tilts against the handle.
    head.applyTransform(juce::AffineTransform::rotation(headTilt, cx + 3.0f, cy - 4.5f));
    g.strokePath(head, juce::PathStrokeType(1.35f));
}

void drawPedal(juce::Graphics& g, float cx, float cy)
{
    g.drawLine(cx - 7.5f, cy + 5.5f, cx + 6.5f, cy - 5.5f, 1.35f);
    // Four dots climbing up and to the right, parallel to the stroke.
    const juce::Point<float> dots[] = {{cx - 5.5f, cy}, {cx - 2.3f, cy - 2.5f}, {cx + 0.9f, cy - 5.0f},
                                       {cx + 4.1f, cy - 7.5f}};
    for (const auto& dot : dots)
        g.fillEllipse(dot.x, dot.y, 2.0f, 2.0f);
}
} // namespace

LowerArcKnob::LowerArcKnob(const juce::String& labelToShow, int kind)
    : HoverSlider(RotaryHorizontalVerticalDrag, {dragPixels, true}), label(labelToShow), iconKind(kind)
{
}

void LowerArcKnob::paint(juce::Graphics& g)
{
    const double p = proportion();
    const bool active = isActive();
    // The value angle is computed once and shared by the value arc and the dot, so the two always
    // meet.
    const float value = Arcs::lower.angleAt(p);

    g.setColour(Palette::arcTrack);
    WidgetStyle::strokeArc(g, arcCentre, radius, Arcs::lower.start, Arcs::lower.end(), 1.5f);

    // WidgetStyle decides whether the value arc is drawn; the dot is drawn in every case.
    if (WidgetStyle::shouldDrawValueArc(p))
    {
        g.setColour(active ? Palette::accent : Palette::arcIdle);
        WidgetStyle::strokeArc(g, arcCentre, radius, Arcs::lower.start, value, 2.1f);
    }

    g.setColour(active ? Palette::accent : juce::Colour(0xff828690));
    paintIcon(g, arcCentre);

    const auto dot = WidgetStyle::pointOnCircle(arcCentre, radius, value);
    g.setColour(juce::Colours::white);
    g.fillEllipse(dot.x - 3.0f, dot.y - 3.0f, 6.0f, 6.0f);

    g.setColour(active ? Palette::textBright : Palette::textDim);
    g.setFont(makeLabelFont(9.8f));
    // The caption row sits at y 82, below the arc and icon.
    WidgetStyle::drawCaption(g, isDragging() ? WidgetStyle::percentText(getValue()) : label, {0, 82, getWidth(), 16});
}

void LowerArcKnob::paintIcon(juce::Graphics& g, juce::Point<float> at) const
{
    switch (iconKind)
    {
    case waves: drawWaves(g, at.x, at.y); break;
    case crossedStrings: drawCrossedStrings(g, at.x, at.y); break;
    case hammer: drawHammer(g, at.x, at.y); break;
    // Every kind other than 0, 1 or 2 lands here, so any such value draws the pedal.
    default: drawPedal(g, at.x, at.y); break;
    }
}

} // namespace tesk
