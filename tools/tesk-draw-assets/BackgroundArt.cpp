#include "BackgroundArt.h"

#include "editor/EditorLayout.h"
#include "editor/LowerArcKnob.h"

namespace tesk::art
{
namespace
{
using juce::Colour;
using juce::Point;
using juce::Rectangle;

constexpr int faceWidth = EditorLayout::windowWidth;
constexpr int faceHeight = EditorLayout::windowHeight;

// Panel features of their own, in editor units: the header's lower edge and the grooves that
// divide the face into bands.
constexpr float headerHeight = 53.0f;
constexpr float upperGrooveY = 390.0f;
constexpr float lowerGrooveY = 557.0f;
constexpr float sideInset = 10.0f;

// Every recess below sits under a control of the editor's layout, placed by the way each control
// draws itself inside its box: a dial's face, a fader's travel, a knob's arc.
Rectangle<float> boxOf(const EditorLayout::Box& box) { return box.toFloat(); }

Point<float> atCentreX(const EditorLayout::Box& box, float yInBox)
{
    return {boxOf(box).getCentreX(), boxOf(box).getY() + yInBox};
}

// The wells sit a few units below the dials' centres, so the shadow under each rim falls inside.
const Point<float> leftDialWell = atCentreX(EditorLayout::macroDials[0], 76.0f);
const Point<float> centreDialWell = atCentreX(EditorLayout::macroDials[1], 122.0f);
const Point<float> rightDialWell = atCentreX(EditorLayout::macroDials[2], 76.0f);
constexpr float wingWellRadius = 60.0f;
constexpr float centreWellRadius = 85.0f;

// A fader's thumb travels between these heights of its box.
constexpr float faderTravelTop = 8.0f;
constexpr float faderTravelBottom = 76.0f;

constexpr float knobWellRadius = 25.0f;

const Rectangle<float> keyStrip = boxOf(EditorLayout::keyboard);

// Light falls from above: recesses are shaded along their top inner edge and catch a thin
// highlight along their bottom lip.
const Colour innerShadow{0xd0000000};
const Colour lipHighlight{0x26ffffff};

void drawInnerShadow(juce::Graphics& g, const juce::Path& shape, Colour colour, int radius, Point<int> offset)
{
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(shape);
    juce::Path frame;
    frame.addRectangle(shape.getBounds().expanded(static_cast<float>(radius * 4)));
    frame.addPath(shape);
    frame.setUsingNonZeroWinding(false);
    juce::DropShadow(colour, radius, offset).drawForPath(g, frame);
}

void drawLowerLip(juce::Graphics& g, const juce::Path& shape, float thickness)
{
    const auto bounds = shape.getBounds();
    juce::ColourGradient lip(juce::Colours::transparentWhite, 0.0f, bounds.getCentreY(), lipHighlight, 0.0f,
                             bounds.getBottom(), false);
    g.setGradientFill(lip);
    g.strokePath(shape, juce::PathStrokeType(thickness));
}

// A rounded-rectangle recess: its floor, the shadow its upper edge casts into it, its lit lower lip.
struct Recess
{
    float corner;
    Colour floor;
    Colour shadow;
    int shadowRadius;
    int shadowDrop;
    float lip = 1.0f;
};

void drawRecess(juce::Graphics& g, Rectangle<float> area, const Recess& recess)
{
    juce::Path shape;
    shape.addRoundedRectangle(area, recess.corner);
    g.setColour(recess.floor);
    g.fillPath(shape);
    drawInnerShadow(g, shape, recess.shadow, recess.shadowRadius, {0, recess.shadowDrop});
    drawLowerLip(g, shape, recess.lip);
}

void drawFace(juce::Graphics& g)
{
    // The main panel is brightest around its centre, as if lit by a soft lamp above the big dial.
    juce::ColourGradient face(Colour(0xff3a3d44), centreDialWell.x, centreDialWell.y + 20.0f, Colour(0xff16171a),
                              0.0f, static_cast<float>(faceHeight), true);
    face.addColour(0.45, Colour(0xff26282d));
    g.setGradientFill(face);
    g.fillAll();

    // The lower panel sits a little lower and darker, lit from the same lamp.
    juce::ColourGradient lower(Colour(0xff26282d), 0.0f, upperGrooveY, Colour(0xff1b1c20), 0.0f, lowerGrooveY,
                               false);
    g.setGradientFill(lower);
    g.setOpacity(0.7f);
    g.fillRect(Rectangle<float>(0.0f, upperGrooveY, faceWidth, lowerGrooveY - upperGrooveY));
    g.setOpacity(1.0f);
}

void drawHeader(juce::Graphics& g)
{
    juce::ColourGradient band(Colour(0xff0d0e10), 0.0f, 0.0f, Colour(0xff0d0e10), faceWidth, 0.0f, false);
    band.addColour(0.5, Colour(0xff202226));
    band.addColour(0.2, Colour(0xff17181b));
    band.addColour(0.8, Colour(0xff17181b));
    g.setGradientFill(band);
    g.fillRect(Rectangle<float>(0.0f, 0.0f, faceWidth, headerHeight));

    // A faint sheen across the top of the band and its cast shadow on the panel below.
    juce::ColourGradient sheen(Colour(0x14ffffff), 0.0f, 0.0f, juce::Colours::transparentWhite, 0.0f, 20.0f, false);
    g.setGradientFill(sheen);
    g.fillRect(Rectangle<float>(0.0f, 0.0f, faceWidth, 20.0f));

    juce::ColourGradient cast(Colour(0x90000000), 0.0f, headerHeight, juce::Colours::transparentBlack, 0.0f,
                              headerHeight + 14.0f, false);
    g.setGradientFill(cast);
    g.fillRect(Rectangle<float>(0.0f, headerHeight, faceWidth, 14.0f));

    g.setColour(Colour(0xff08090a));
    g.fillRect(Rectangle<float>(0.0f, headerHeight - 1.0f, faceWidth, 1.0f));
    g.setColour(Colour(0x18ffffff));
    g.fillRect(Rectangle<float>(0.0f, headerHeight, faceWidth, 0.5f));

    // Shallow trays under the preset bar and under the tune, pan and volume controls.
    const auto& controls = EditorLayout::headerControls;
    const auto controlRow = boxOf(controls.front()).getUnion(boxOf(controls.back()));
    const Rectangle<float> trays[] = {boxOf(EditorLayout::presetBar).expanded(2.0f),
                                      controlRow.expanded(4.0f, 2.0f).withLeft(controlRow.getX() - 6.0f)};
    for (const auto& tray : trays)
        drawRecess(g, tray, {8.0f, Colour(0x50000000), Colour(0xa0000000), 4, 1});
}

void drawGroove(juce::Graphics& g, float y)
{
    const float left = sideInset;
    const float width = faceWidth - 2.0f * sideInset;
    juce::ColourGradient shade(Colour(0x00000000), left, y, Colour(0x00000000), left + width, y, false);
    shade.addColour(0.08, Colour(0xe0050506));
    shade.addColour(0.92, Colour(0xe0050506));
    g.setGradientFill(shade);
    g.fillRect(Rectangle<float>(left, y - 1.5f, width, 2.0f));

    juce::ColourGradient light(Colour(0x00ffffff), left, y, Colour(0x00ffffff), left + width, y, false);
    light.addColour(0.08, Colour(0x20ffffff));
    light.addColour(0.92, Colour(0x20ffffff));
    g.setGradientFill(light);
    g.fillRect(Rectangle<float>(left, y + 0.5f, width, 1.0f));
}

void drawRoundWell(juce::Graphics& g, Point<float> centre, float radius, float depth)
{
    // A chamfered rim, darker above, lighter below.
    const auto rim = Rectangle<float>(2.0f * (radius + 4.0f), 2.0f * (radius + 4.0f)).withCentre(centre);
    juce::ColourGradient chamfer(Colour(0x70000000), 0.0f, rim.getY(), Colour(0x22ffffff), 0.0f, rim.getBottom(),
                                 false);
    g.setGradientFill(chamfer);
    g.fillEllipse(rim);

    juce::Path floor;
    floor.addEllipse(Rectangle<float>(2.0f * radius, 2.0f * radius).withCentre(centre));
    juce::ColourGradient floorFill(Colour(0xff26282d), centre.x, centre.y + radius * 0.35f, Colour(0xff121316),
                                   centre.x, centre.y - radius, true);
    g.setGradientFill(floorFill);
    g.fillPath(floor);
    drawInnerShadow(g, floor, innerShadow, juce::roundToInt(depth * 2.0f), {0, juce::roundToInt(depth)});
    drawLowerLip(g, floor, 1.0f);
}

void drawCentreWell(juce::Graphics& g)
{
    drawRoundWell(g, centreDialWell, centreWellRadius + 6.0f, 5.0f);

    // The dark ring under the dial's track, and a softly domed face inside it.
    g.setColour(Colour(0xff0b0c0e));
    g.drawEllipse(Rectangle<float>(2.0f * centreWellRadius, 2.0f * centreWellRadius).withCentre(centreDialWell),
                  12.0f);

    const float domeRadius = centreWellRadius - 16.0f;
    const auto dome = Rectangle<float>(2.0f * domeRadius, 2.0f * domeRadius).withCentre(centreDialWell);
    juce::Path domePath;
    domePath.addEllipse(dome);
    juce::DropShadow(Colour(0xc0000000), 8, {0, 4}).drawForPath(g, domePath);
    juce::ColourGradient domeFill(Colour(0xff41444b), centreDialWell.x - 18.0f, centreDialWell.y - 30.0f,
                                  Colour(0xff1a1b1f), centreDialWell.x + domeRadius, centreDialWell.y + domeRadius,
                                  true);
    domeFill.addColour(0.5, Colour(0xff2b2d33));
    g.setGradientFill(domeFill);
    g.fillEllipse(dome);

    g.setColour(Colour(0x28ffffff));
    g.drawEllipse(dome.reduced(0.5f), 0.8f);
}

void drawSlot(juce::Graphics& g, Rectangle<float> area, float corner)
{
    drawRecess(g, area, {corner, Colour(0xff0c0d0f), innerShadow, 3, 2});
}

void drawLowerPanel(juce::Graphics& g)
{
    for (size_t i = 0; i < EditorLayout::micFaders.size(); ++i)
    {
        // A shallow plate under each fader with the slot cut into it and a socket for its switch.
        const auto fader = boxOf(EditorLayout::micFaders[i]);
        const float x = fader.getCentreX();
        const float slotTop = fader.getY() + faderTravelTop;
        drawRecess(g, {x - 30.0f, slotTop - 10.0f, 60.0f, 128.0f}, {9.0f, Colour(0x22000000), Colour(0x70000000), 5, 2});

        drawSlot(g, Rectangle<float>(x - 4.0f, slotTop, 8.0f, faderTravelBottom - faderTravelTop), 4.0f);
        drawSlot(g, Rectangle<float>(30.0f, 17.0f).withCentre(boxOf(EditorLayout::micSwitches[i]).getCentre()), 8.5f);
    }

    for (const auto& knob : EditorLayout::lowerKnobs)
        drawRoundWell(g, boxOf(knob).getPosition() + LowerArcKnob::arcCentre, knobWellRadius, 3.0f);
}

void drawKeyStrip(juce::Graphics& g)
{
    const auto strip = Rectangle<float>(6.0f, keyStrip.getY() - 4.0f, faceWidth - 12.0f, keyStrip.getHeight() + 8.0f);
    drawRecess(g, strip, {6.0f, Colour(0xff09090b), Colour(0xf0000000), 6, 3, 1.2f});
}

void drawScrews(juce::Graphics& g)
{
    const Point<float> screws[] = {{18.0f, 70.0f}, {882.0f, 70.0f}, {18.0f, 542.0f}, {882.0f, 542.0f}};
    for (const auto& centre : screws)
    {
        const auto head = Rectangle<float>(7.0f, 7.0f).withCentre(centre);
        g.setColour(Colour(0x90000000));
        g.fillEllipse(head.translated(0.0f, 1.0f).expanded(0.6f));
        juce::ColourGradient metal(Colour(0xff6b6f78), head.getX(), head.getY(), Colour(0xff2a2c31), head.getRight(),
                                   head.getBottom(), false);
        g.setGradientFill(metal);
        g.fillEllipse(head);
        g.setColour(Colour(0xc0141518));
        g.drawLine(centre.x - 2.4f, centre.y + 1.4f, centre.x + 2.4f, centre.y - 1.4f, 0.9f);
    }
}

void drawVignette(juce::Graphics& g)
{
    juce::ColourGradient vignette(juce::Colours::transparentBlack, faceWidth * 0.5f, faceHeight * 0.42f,
                                  Colour(0x66000000), 0.0f, 0.0f, true);
    vignette.addColour(0.6, juce::Colours::transparentBlack);
    g.setGradientFill(vignette);
    g.fillAll();
}
} // namespace

juce::Image drawBackground()
{
    juce::Image image(juce::Image::ARGB, faceWidth * backgroundScale, faceHeight * backgroundScale, true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(static_cast<float>(backgroundScale)));

    drawFace(g);
    drawVignette(g);
    drawHeader(g);
    drawGroove(g, upperGrooveY);
    drawGroove(g, lowerGrooveY);

    drawRoundWell(g, leftDialWell, wingWellRadius, 4.0f);
    drawRoundWell(g, rightDialWell, wingWellRadius, 4.0f);
    drawCentreWell(g);

    drawLowerPanel(g);
    drawKeyStrip(g);
    drawScrews(g);
    return image;
}

} // namespace tesk::art
