/*
 * Draws a vertical fader: a grey groove, a fill that runs from the thumb's middle down to the
 * groove's foot, a thumb with a shadow, and the caption in upper case beneath. The slider
 * behaviour comes from HoverSlider; paint only reads proportion() and isHovered().
 */
#include "editor/MicChannelFader.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"

namespace tesk
{
namespace
{
constexpr int dragPixels = 140;
constexpr float captionSpace = 22.0f; // below the groove
constexpr float grooveTop = 6.0f;
constexpr float thumbHeight = 13.0f;
constexpr float thumbWidth = 6.5f;
constexpr float thumbCorner = 3.2f;
} // namespace

MicChannelFader::MicChannelFader(const juce::String& labelToShow)
    : HoverSlider(LinearVertical, {dragPixels, true}), label(labelToShow)
{
    // A press on the groove leaves the value where it is, and only dragging moves it, so grabbing
    // the fader never makes it jump.
    setSliderSnapsToMousePosition(false);
}

void MicChannelFader::paint(juce::Graphics& g)
{
    const bool lit = isHovered();
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float f = static_cast<float>(getHeight()) - captionSpace;

    g.setColour(juce::Colour(0xff4c5058));
    g.fillRoundedRectangle(cx - 1.0f, grooveTop, 2.0f, f - grooveTop, 1.0f);

    // f is the groove's foot. Proportion 1 puts the thumb at the top of the groove, and 0 rests
    // its bottom on the foot. With a height of 162, f is 140 and the travel is 121, so 0.5 gives a
    // thumb top of 66.5.
    const float thumbTop = grooveTop + (1.0f - static_cast<float>(proportion())) * (f - grooveTop - thumbHeight);
    const float fillTop = thumbTop + thumbHeight / 2.0f;
    g.setColour(lit ? Palette::accent : juce::Colour(0xffc8ccd4));
    g.fillRoundedRectangle(cx - 1.1f, fillTop, 2.2f, f - fillTop, 1.0f);

    const float thumbX = cx - thumbWidth / 2.0f;
    g.setColour(juce::Colour(0x66000000));
    // The shadow is filled first and 1.5 px lower, so the thumb covers all of it except a sliver
    // at its lower edge.
    g.fillRoundedRectangle(thumbX, thumbTop + 1.5f, thumbWidth, thumbHeight, thumbCorner);
    g.setColour(lit ? juce::Colours::white : juce::Colour(0xffe8ebf0));
    g.fillRoundedRectangle(thumbX, thumbTop, thumbWidth, thumbHeight, thumbCorner);

    g.setColour(lit ? Palette::textBright : Palette::textDim);
    g.setFont(makeLabelFont(9.5f));
    constexpr int captionGap = 4, captionHeight = 15;
    WidgetStyle::drawCaption(g, label.toUpperCase(), {0, static_cast<int>(f) + captionGap, getWidth(), captionHeight});
}

} // namespace tesk
