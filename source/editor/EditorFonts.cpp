/*
 * Builds every font through FontOptions on JUCE 8 and through the older Font constructor
 * otherwise, then applies any extra kerning.
 */
#include "editor/EditorFonts.h"

#include "common/ExactlyEqual.h"

namespace tesk
{

juce::Font makeFont(float height, const juce::String& style, float extraKerning)
{
#if JUCE_MAJOR_VERSION >= 8
    auto options = juce::FontOptions(height);
    if (style.isNotEmpty())
        options = options.withStyle(style);
    juce::Font font(options);
#else
    juce::Font font(height);
    if (style.isNotEmpty())
        font.setTypefaceStyle(style);
#endif
    // Kerning is set only when it is non-zero; otherwise the font keeps its default.
    if (!exactlyEqual(extraKerning, 0.0f))
        font.setExtraKerningFactor(extraKerning);
    return font;
}

juce::Font makeLabelFont(float height)
{
    constexpr float captionKerning = 0.12f;
    return makeFont(height, FontStyles::bold, captionKerning);
}

} // namespace tesk
