/*
 * Paints the two macro dial styles. Each takes its angle from Arcs::macro and draws a dark track
 * arc, a value arc when WidgetStyle allows it, a ring of tick dots lit up to the value, a knob on
 * the arc, and a caption that shows the percentage while dragging. The wing dial is centred on
 * (70, 70) and draws a sun or two rings. The big dial is centred on (120, 120), draws three waves,
 * and appends the percentage to its label. All coordinates are fixed, matching the 140- and
 * 240-wide boxes in EditorLayout.
 */
#include "editor/MacroDials.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"

namespace tesk
{
namespace
{
using juce::Colour;
using juce::Rectangle;
using WidgetStyle::pointOnCircle;

constexpr int wingDragPixels = 170;
constexpr int bigDragPixels = 190;

const juce::Point<float> wingCentre{70.0f, 70.0f};
constexpr float wingRadius = 49.0f;
constexpr float wingTickRadius = 43.5f;
// Twenty intervals give 21 dots, one at each end of the arc.
constexpr int wingTickIntervals = 20;

const juce::Point<float> bigCentre{120.0f, 120.0f};
constexpr float bigRadius = 86.0f;
constexpr float bigTickRadius = 77.0f;
// Thirty-two intervals give 33 dots. Every fourth dot from the first is larger, so 9 are major (i
// = 0, 4 … 32).
constexpr int bigTickIntervals = 32;
constexpr int bigMajorTickEvery = 4;

Rectangle<float> circleAround(juce::Point<float> centre, float radius)
{
    // The bounding box of a circle, in the form fillEllipse and drawEllipse take.
    return {centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius};
}

void drawTicks(juce::Graphics& g, juce::Point<float> centre, float radius, int intervals, double proportion,
               Colour lit, Colour unlit, const std::function<float(int)>& dotRadius)
{
    // i runs to intervals inclusive, so both ends of the arc get a dot. Example: on the wing dial,
    // i = 5 gives t = 0.25.
    for (int i = 0; i <= intervals; ++i)
    {
        const double t = static_cast<double>(i) / intervals;
        const auto dot = pointOnCircle(centre, radius, Arcs::macro.angleAt(t));
        // Whether a dot is lit is WidgetStyle's rule, given its position t and the dial's
        // proportion.
        g.setColour(WidgetStyle::isTickLit(t, proportion) ? lit : unlit);
        g.fillEllipse(circleAround(dot, dotRadius(i)));
    }
}
} // namespace

WingMacroDial::WingMacroDial(const juce::String& labelToShow, int kind)
    : HoverSlider(RotaryHorizontalVerticalDrag, {wingDragPixels, true}), label(labelToShow), iconKind(kind)
{
}

void WingMacroDial::paint(juce::Graphics& g)
{
    const double p = proportion();
    const bool active = isActive();
    const float value = Arcs::macro.angleAt(p);

    // A wide dark band under a thinner value arc, both on the same radius.
    g.setColour(Colour(0x88141518));
    WidgetStyle::strokeArc(g, wingCentre, wingRadius, Arcs::macro.start, Arcs::macro.end(), 4.5f);

    if (WidgetStyle::shouldDrawValueArc(p))
    {
        g.setColour(active ? Palette::accent : Palette::arcIdle);
        WidgetStyle::strokeArc(g, wingCentre, wingRadius, Arcs::macro.start, value, 2.6f);
    }

    // The ticks sit just inside the arc (43.5 against 49), all the same size.
    drawTicks(g, wingCentre, wingTickRadius, wingTickIntervals, p, Colour(0xffe2e5ec), Colour(0xff52565e),
              [](int) { return 1.15f; });

    const auto dot = pointOnCircle(wingCentre, wingRadius, value);
    g.setColour(Colour(0x66000000));
    g.fillEllipse(dot.x - 5.0f, dot.y - 3.8f, 10.0f, 10.0f); // shadow falls a little below the dot
    g.setColour(juce::Colours::white);
    g.fillEllipse(circleAround(dot, 4.5f));

    paintIcon(g, active ? Palette::accent : Colour(0xff8a8f99));

    g.setColour(active ? Palette::textBright : Palette::textDim);
    g.setFont(makeLabelFont(10.5f));
    WidgetStyle::drawCaption(g, isDragging() ? WidgetStyle::percentText(getValue()) : label,
                             {0, 140, getWidth(), 18});
}

void WingMacroDial::paintIcon(juce::Graphics& g, Colour colour) const
{
    g.setColour(colour);
    // Any kind other than 0 draws two overlapping 10-unit rings, centred 2.5 either side of the
    // dial centre. Kind 0 draws the sun.
    if (iconKind != 0)
    {
        g.drawEllipse(62.5f, 65.0f, 10.0f, 10.0f, 1.3f);
        g.drawEllipse(67.5f, 65.0f, 10.0f, 10.0f, 1.3f);
        return;
    }

    // The sun: an 8-unit circle on the centre, with eight rays from radius 6 to 8.4, just clear of
    // the circle's 4-unit radius.
    g.drawEllipse(66.0f, 66.0f, 8.0f, 8.0f, 1.3f);
    constexpr int rays = 8;
    constexpr float rayInner = 6.0f, rayOuter = 8.4f;
    for (int k = 0; k < rays; ++k)
    {
        // Clockwise from 3 o'clock in screen coordinates (y grows downwards).
        const float angle = static_cast<float>(k) * juce::MathConstants<float>::twoPi / rays;
        const float dx = std::cos(angle), dy = std::sin(angle);
        g.drawLine(wingCentre.x + rayInner * dx, wingCentre.y + rayInner * dy, wingCentre.x + rayOuter * dx,
                   wingCentre.y + rayOuter * dy, 1.15f);
    }
}

BigMacroDial::BigMacroDial(const juce::String& labelToShow)
    : HoverSlider(RotaryHorizontalVerticalDrag, {bigDragPixels, true}), label(labelToShow)
{
}

void BigMacroDial::paint(juce::Graphics& g)
{
    const double p = proportion();
    const bool active = isActive();
    const float value = Arcs::macro.angleAt(p);

    // Two strokes of the same arc: a wide dark band, then a thin faint line along its middle.
    g.setColour(Colour(0x88151619));
    WidgetStyle::strokeArc(g, bigCentre, bigRadius, Arcs::macro.start, Arcs::macro.end(), 6.5f);
    g.setColour(Colour(0x44757a84));
    WidgetStyle::strokeArc(g, bigCentre, bigRadius, Arcs::macro.start, Arcs::macro.end(), 1.4f);

    if (WidgetStyle::shouldDrawValueArc(p))
    {
        // Active uses the light accent; idle uses the accent at 90% alpha.
        g.setColour(active ? Palette::accentLight : Palette::accent.withAlpha(0.9f));
        WidgetStyle::strokeArc(g, bigCentre, bigRadius, Arcs::macro.start, value, 3.2f);
    }

    drawTicks(g, bigCentre, bigTickRadius, bigTickIntervals, p, Colour(0xffe6e9ef), Colour(0xff565a62),
              [](int i) { return i % bigMajorTickEvery == 0 ? 1.65f : 1.2f; });

    const auto knob = pointOnCircle(bigCentre, bigRadius, value);
    g.setColour(Colour(0x66000000));
    // The shadow is centred 2 units below the knob, so it shows beneath the face.
    g.fillEllipse(knob.x - 7.0f, knob.y - 5.0f, 14.0f, 14.0f);
    const auto face = circleAround(knob, 6.2f);
    g.setColour(Colour(0xfff4f6fa));
    g.fillEllipse(face);
    g.setColour(Palette::accent);
    g.drawEllipse(face, 1.3f);

    g.setColour(active ? Palette::accentLight : Palette::accent);
    // Three waves 4.8 apart around y 122, each running from x 112 to 128 across the centre at 120.
    for (const float y0 : {117.2f, 122.0f, 126.8f})
    {
        juce::Path wave;
        wave.startNewSubPath(112.0f, y0);
        wave.cubicTo(117.2f, y0 - 5.8f, 122.8f, y0 + 1.8f, 128.0f, y0 - 4.0f);
        WidgetStyle::strokeRounded(g, wave, 1.35f);
    }

    g.setColour(active ? Palette::accentLight : Palette::textBright);
    g.setFont(makeLabelFont(11.0f));
    // While dragging, the label stays and the percentage follows it after a separator.
    const auto text = isDragging() ? label + juce::String::fromUTF8(" \xc2\xb7 ") + WidgetStyle::percentText(getValue())
                                   : label;
    // The caption row sits at y 226, below the dial.
    WidgetStyle::drawCaption(g, text, {0, 226, getWidth(), 18});
}

} // namespace tesk
