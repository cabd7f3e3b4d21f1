#include "editor/EditorFace.h"

#include "TeskAssets.h"
#include "editor/EditorFonts.h"
#include "editor/EditorLayout.h"
#include "editor/Palette.h"

namespace tesk
{
namespace
{
using juce::Rectangle;

const juce::Colour missingBackgroundFill{0xff202226};
const Rectangle<float> emblemBox{22.0f, 12.0f, 24.0f, 30.0f};
constexpr float emblemOpacity = 0.95f;
const Rectangle<int> titleBox{54, 9, 170, 20};
const Rectangle<int> makerBox{55, 28, 170, 14};

// Each pixel the mean of a 2 x 2 block: a clean half-size copy, where the renderer's own
// interpolation would skip pixels when shrinking a picture more than twofold.
juce::Image halfSizeCopy(const juce::Image& source)
{
    const int width = source.getWidth() / 2;
    const int height = source.getHeight() / 2;
    juce::Image half(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData from(source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to(half, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const juce::Colour block[]{from.getPixelColour(2 * x, 2 * y), from.getPixelColour(2 * x + 1, 2 * y),
                                       from.getPixelColour(2 * x, 2 * y + 1),
                                       from.getPixelColour(2 * x + 1, 2 * y + 1)};
            int sum[4]{};
            for (const auto& c : block)
            {
                sum[0] += c.getAlpha();
                sum[1] += c.getRed();
                sum[2] += c.getGreen();
                sum[3] += c.getBlue();
            }
            const auto mean = [&sum](int i) { return static_cast<juce::uint8>((sum[i] + 2) / 4); };
            to.setPixelColour(x, y, juce::Colour(mean(1), mean(2), mean(3), mean(0)));
        }
    }
    return half;
}
} // namespace

EditorFace::EditorFace()
{
    background = juce::ImageCache::getFromMemory(TeskAssets::ui_background_3d_png,
                                                  TeskAssets::ui_background_3d_pngSize);
    logo = juce::ImageCache::getFromMemory(TeskAssets::logo_mark_png, TeskAssets::logo_mark_pngSize);

    // Clicks on the bare face go on to the window, which takes the keyboard focus.
    setInterceptsMouseClicks(false, true);
    setSize(EditorLayout::windowWidth, EditorLayout::windowHeight);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

EditorFace::~EditorFace()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void EditorFace::globalFocusChanged(juce::Component*)
{
    repaint();
}

void EditorFace::paintOverChildren(juce::Graphics& g)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || focused->getParentComponent() != this || focused->getExplicitFocusOrder() <= 0)
        return;
    g.setColour(Palette::accent.withAlpha(0.85f));
    g.drawRoundedRectangle(focused->getBounds().toFloat().expanded(2.0f), 5.0f, 1.5f);
}

const juce::Image& EditorFace::backgroundFor(float pixelsPerUnit)
{
    // The picture has two pixels per design unit: drawn at up to two device pixels per unit it is
    // never enlarged. Below one device pixel per unit (a shrunken window on a standard screen) the
    // half-size copy is drawn instead, so shrinking never skips pixels. At exactly one the window
    // draws as it did before it could be resized.
    if (pixelsPerUnit >= 1.0f || !background.isValid())
        return background;
    if (!halfBackground.isValid())
        halfBackground = halfSizeCopy(background);
    return halfBackground;
}

void EditorFace::paint(juce::Graphics& g)
{
    const auto& picture = backgroundFor(g.getInternalContext().getPhysicalPixelScaleFactor());
    if (picture.isValid())
        g.drawImage(picture, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        g.fillAll(missingBackgroundFill);

    if (logo.isValid())
    {
        g.setOpacity(emblemOpacity);
        g.drawImage(logo, emblemBox, juce::RectanglePlacement::centred);
        g.setOpacity(1.0f);
    }

    g.setFont(makeFont(15.5f, FontStyles::bold, 0.14f));
    g.setColour(Palette::accent);
    g.drawText("TESK PIANO", titleBox, juce::Justification::centredLeft, true);

    g.setFont(makeFont(8.8f, FontStyles::bold, 0.2f));
    g.setColour(Palette::textDim);
    g.drawText("SABRUNE AUDIO", makerBox, juce::Justification::centredLeft, true);
}

} // namespace tesk
