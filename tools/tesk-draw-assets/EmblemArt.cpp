/*
 * Draws the product emblem and the maker's badge as transparent images. emblemShape builds one
 * path in a fixed 217 x 256 design box, and fillEmblem scales that path into any target area.
 * drawEmblem fills it at design size. drawBadge fills it into the badge's upper band and then sets
 * two centred lines of text below it in the same colour.
 */
#include "EmblemArt.h"

#include "editor/EditorFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesk::art
{
namespace
{
constexpr int emblemWidth = 217;
constexpr int emblemHeight = 256;
constexpr int badgeWidth = 635;
constexpr int badgeHeight = 527;

const juce::Colour emblemColour{0xfff0eeea};
const juce::Colour badgeColour{0xffeeece8};

// A drop standing on its round end with a T cut through it, in a 217 x 256 design box.
juce::Path emblemShape()
{
    constexpr float cx = 108.5f;
    constexpr float tip = 6.0f;
    constexpr float bulbY = 158.0f;
    constexpr float bulbRadius = 92.0f;
    const float pi = juce::MathConstants<float>::pi;

    juce::Path shape;
    // The outline runs from the tip down the right side along a curve to the bulb's widest point
    // at x = 200.5. The arc then sweeps clockwise from 3 o'clock through the bottom to 9 o'clock
    // at x = 16.5, and a mirrored curve returns to the tip.
    shape.startNewSubPath(cx, tip);
    shape.cubicTo(cx + 18.0f, tip + 40.0f, cx + bulbRadius, bulbY - 70.0f, cx + bulbRadius, bulbY);
    shape.addCentredArc(cx, bulbY, bulbRadius, bulbRadius, 0.0f, 0.5f * pi, 1.5f * pi, false);
    shape.cubicTo(cx - bulbRadius, bulbY - 70.0f, cx - 18.0f, tip + 40.0f, cx, tip);
    shape.closeSubPath();

    // The cut-out letter: a bar across the bulb and a stem running down to near its bottom.
    constexpr float barTop = 118.0f, barHeight = 20.0f, barHalf = 52.0f;
    constexpr float stemHalf = 10.0f, stemBottom = 214.0f;
    shape.startNewSubPath(cx - barHalf, barTop);
    shape.lineTo(cx + barHalf, barTop);
    shape.lineTo(cx + barHalf, barTop + barHeight);
    shape.lineTo(cx + stemHalf, barTop + barHeight);
    shape.lineTo(cx + stemHalf, stemBottom);
    shape.lineTo(cx - stemHalf, stemBottom);
    shape.lineTo(cx - stemHalf, barTop + barHeight);
    shape.lineTo(cx - barHalf, barTop + barHeight);
    shape.closeSubPath();

    // Even-odd filling turns the T, which lies wholly inside the bulb, into a hole. At y = 118 the
    // bulb is about 82.8 wide on each side of the centre, which is more than the bar's half-width
    // of 52.
    shape.setUsingNonZeroWinding(false);
    return shape;
}

void fillEmblem(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto shape = emblemShape();
    // Centred placement keeps the aspect ratio. For the badge's 635 x 290 area, the scale is
    // min(635/217, 290/256) ≈ 1.133, so the emblem is about 246 x 290, centred horizontally.
    const auto fit = juce::RectanglePlacement(juce::RectanglePlacement::centred)
                         .getTransformToFit({0.0f, 0.0f, emblemWidth, emblemHeight}, area);
    g.setColour(colour);
    g.fillPath(shape, fit);
}
} // namespace

juce::Image drawEmblem()
{
    juce::Image image(juce::Image::ARGB, emblemWidth, emblemHeight, true);
    juce::Graphics g(image);
    fillEmblem(g, {0.0f, 0.0f, emblemWidth, emblemHeight}, emblemColour);
    return image;
}

juce::Image drawBadge()
{
    juce::Image image(juce::Image::ARGB, badgeWidth, badgeHeight, true);
    juce::Graphics g(image);
    fillEmblem(g, {0.0f, 24.0f, badgeWidth, 290.0f}, badgeColour);

    g.setColour(badgeColour);
    g.setFont(makeFont(64.0f, FontStyles::bold, 0.1f));
    // With one line allowed, the text may be squeezed horizontally down to 80% of its width before
    // it stops fitting.
    g.drawFittedText("SABRUNE AUDIO", juce::Rectangle<int>(20, 336, badgeWidth - 40, 80),
                     juce::Justification::centred, 1, 0.8f);

    g.setFont(makeFont(26.0f, {}, 0.16f));
    g.drawFittedText("ACOUSTIC INSTRUMENTS, SAMPLED WITH CARE", juce::Rectangle<int>(20, 428, badgeWidth - 40, 44),
                     juce::Justification::centred, 1, 0.8f);
    return image;
}

} // namespace tesk::art
