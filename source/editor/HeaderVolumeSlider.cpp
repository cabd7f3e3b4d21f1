/*
 * Draws the header volume slider by hand: caption, a track filled to the slider's proportion, a
 * thumb, and the percentage. Arrow keys go through WidgetStyle.
 */
#include "editor/HeaderVolumeSlider.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"
#include "editor/WidgetStyle.h"

namespace tesk
{
namespace
{
constexpr int captionWidth = 24;
constexpr float trackX = 26.0f;
constexpr int valueWidth = 34; // room for the value text right of the track
constexpr float minimumTrack = 10.0f;
constexpr float thumbRadius = 4.2f;
} // namespace

HeaderVolumeSlider::HeaderVolumeSlider() : juce::Slider(LinearHorizontal, NoTextBox)
{
    WidgetStyle::applySliderSettings(*this, {0, isScrollWheelEnabled()});
}

juce::String HeaderVolumeSlider::valueText() const
{
    const auto p = static_cast<float>(WidgetStyle::proportionOf(*this));
    // Example: a proportion of 0.736 shows "74%".
    return juce::String(juce::roundToInt(p * 100.0f)) + "%";
}

void HeaderVolumeSlider::valueChanged()
{
    // The fill and the text are drawn from the current value, so any value change, not only a
    // drag, needs a repaint.
    juce::Slider::valueChanged();
    repaint();
}

void HeaderVolumeSlider::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float cy = static_cast<float>(h) * 0.5f;
    const auto p = static_cast<float>(WidgetStyle::proportionOf(*this));

    g.setColour(Palette::textDim);
    g.setFont(makeLabelFont(9.0f));
    g.drawText("VOL", 0, 0, captionWidth, h, juce::Justification::centredLeft, true);

    // The track runs from trackX to valueWidth short of the right edge, and is never shorter than
    // minimumTrack. Example: width 100 gives 100 - 34 - 26 = 40; width 50 gives -10, so 10 is
    // used.
    const float track = std::max(static_cast<float>(w - valueWidth) - trackX, minimumTrack);
    g.setColour(juce::Colour(0xff2e3138));
    g.fillRoundedRectangle(trackX, cy - 2.0f, track, 4.0f, 2.0f);
    g.setColour(Palette::accent);
    g.fillRoundedRectangle(trackX, cy - 2.0f, track * p, 4.0f, 2.0f);
    g.setColour(juce::Colours::white);
    // The thumb is centred on the end of the fill, so at 0 and 1 it overhangs the track ends by
    // its radius.
    g.fillEllipse(trackX + track * p - thumbRadius, cy - thumbRadius, 2.0f * thumbRadius, 2.0f * thumbRadius);

    g.setColour(isMouseOverOrDragging(false) ? Palette::accentLight : Palette::textBright);
    g.setFont(makeFont(9.5f, FontStyles::bold));
    constexpr int textGap = 4, textWidth = 30;
    // The value text sits in the strip right of the track, starting 4 units in.
    g.drawText(valueText(), (w - valueWidth) + textGap, 0, textWidth, h, juce::Justification::centredRight, true);
}

bool HeaderVolumeSlider::keyPressed(const juce::KeyPress& key)
{
    // The return value tells JUCE whether WidgetStyle used the key.
    return WidgetStyle::moveByArrowKey(*this, key);
}

} // namespace tesk
