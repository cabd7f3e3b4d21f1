/*
 * Draws the header's preset bar, a dark rounded box holding the current name and a small down
 * chevron, and turns every way of activating it into a call to onClick: mouse release, the Return
 * and Down keys, and the press and showMenu actions of assistive technology. setPresetName keeps
 * the shown name and tells assistive technology when it changes, while mouse enter and exit flip
 * the hover flag that colours the outline and chevron.
 */
#include "editor/PresetBarWidget.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"
#include "editor/WidgetStyle.h"

namespace tesk
{
namespace
{
constexpr float corner = 6.0f;
constexpr float nameIndent = 14.0f;
constexpr float chevronSpace = 28.0f; // kept clear of the name at the right end
constexpr float chevronFromRight = 15.0f;
constexpr float chevronHalfWidth = 3.5f;
constexpr float chevronHalfHeight = 1.75f;
} // namespace

PresetBarWidget::PresetBarWidget()
{
    setTitle("Preset");
    setDescription("Opens the list of presets");
}

void PresetBarWidget::setPresetName(const juce::String& name)
{
    // An unchanged name returns before repainting or raising an accessibility event.
    if (name == presetName)
        return;
    presetName = name;
    repaint();
    // The handler can be absent, so the value-changed event is sent only when one exists.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent(juce::AccessibilityEvent::valueChanged);
}

bool PresetBarWidget::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // Any other key returns false and so goes on to the parent, where letters still play notes.
    if (code != juce::KeyPress::returnKey && code != juce::KeyPress::downKey)
        return false;
    if (onClick)
        onClick();
    // Return and Down are consumed even when no onClick is set.
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> PresetBarWidget::createAccessibilityHandler()
{
    // Reports the bar's current name as a read-only value; text written to it is ignored.
    class ShownName : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ShownName(PresetBarWidget& barToRead) : bar(barToRead) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return bar.getPresetName(); }
        void setValueAsString(const juce::String&) override {}

    private:
        PresetBarWidget& bar;
    };

    // The same action serves both press and showMenu, so either opens the list.
    const auto open = [this] {
        if (onClick)
            onClick();
    };
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::comboBox,
        juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press, open)
            .addAction(juce::AccessibilityActionType::showMenu, open),
        juce::AccessibilityHandler::Interfaces{std::make_unique<ShownName>(*this)});
}

void PresetBarWidget::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PresetBarWidget::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PresetBarWidget::mouseUp(const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void PresetBarWidget::paint(juce::Graphics& g)
{
    // Inset by half a pixel so the one-pixel outline falls on pixel centres; a 120 by 28 bar gives
    // a box at (0.5, 0.5) sized 119 by 27, and the max keeps a zero-sized bar from going negative.
    const auto r = juce::Rectangle<float>(0.5f, 0.5f, static_cast<float>(std::max(getWidth() - 1, 0)),
                                          static_cast<float>(std::max(getHeight() - 1, 0)));

    g.setColour(juce::Colour(0x88141518));
    g.fillRoundedRectangle(r, corner);
    g.setColour(hovered ? Palette::accent.withAlpha(0.8f) : juce::Colour(0x33e8eaed));
    g.drawRoundedRectangle(r, corner, 1.0f);

    g.setColour(Palette::textBright);
    g.setFont(makeFont(14.0f, FontStyles::bold));
    const float nameX = r.getX() + nameIndent;
    // For that box, nameX is 14.5 and the right edge 119.5, so the name gets 105 − 28 = 77 pixels
    // before it is cut with an ellipsis.
    const float nameWidth = std::max(std::max(r.getRight() - nameX, 0.0f) - chevronSpace, 0.0f);
    g.drawText(presetName, juce::Rectangle<float>(nameX, r.getY(), nameWidth, r.getHeight()),
               juce::Justification::centredLeft, true);

    const float cx = r.getRight() - chevronFromRight;
    const float cy = r.getY() + r.getHeight() / 2.0f;
    juce::Path chevron;
    // A downward V: from 3.5 left and 1.75 above the centre, down to the centre line's lower
    // point, up to 3.5 right.
    chevron.startNewSubPath(cx - chevronHalfWidth, cy - chevronHalfHeight);
    chevron.lineTo(cx, cy + chevronHalfHeight);
    chevron.lineTo(cx + chevronHalfWidth, cy - chevronHalfHeight);
    g.setColour(hovered ? Palette::accent : Palette::textDim);
    WidgetStyle::strokeRounded(g, chevron, 1.6f);
}

} // namespace tesk
