/*
 * Draws the open preset list as a shadowed panel inside a component that covers the window, and
 * turns mouse input into choices. rowAt maps a point to an item index through the first shown row,
 * the margins and the row height; scrollTo and the wheel move that first row within bounds. A
 * click picks the row under it, if any, and then always closes. setDimmed and setGroupStart only
 * add indexes to sets that paint reads, so the owner sets them before showing the overlay.
 */
#include "editor/PresetDropdownOverlay.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"
#include "editor/WidgetStyle.h"

namespace tesk
{
namespace
{
constexpr int shadowLayers = 6;
constexpr float shadowLayerAlpha = 0.07f; // the layers pile up towards the middle
constexpr float shadowDrop = 3.0f;
constexpr float textIndent = 30.0f;
} // namespace

PresetDropdownOverlay::PresetDropdownOverlay(juce::StringArray itemsToShow, int selected, juce::Rectangle<int> area,
                                             std::function<void(int)> selectCallback,
                                             std::function<void()> closeCallback)
    : items(std::move(itemsToShow)), selectedIndex(selected), listArea(area), onSelect(std::move(selectCallback)),
      onClose(std::move(closeCallback))
{
    // The overlay takes every click itself, which is what lets a click beside the panel reach
    // mouseDown and close the list.
    setInterceptsMouseClicks(true, false);
}

int PresetDropdownOverlay::rowAt(float x, float y) const
{
    const auto area = listArea.toFloat();
    if (!area.contains(x, y))
        return -1;

    // Truncation gives the top margin to row 0 and leaves the bottom margin as row n.
    const auto below = y - area.getY() - static_cast<float>(listMargin);
    // With the panel top at 40, y = 43 gives −3 / 30, which truncates to row 0; y = 50 gives 4 /
    // 30, also row 0.
    const int row = static_cast<int>(below / static_cast<float>(rowHeight));
    if (row < 0 || row >= shownRows())
        return -1;
    // A row inside the panel but past the list's end, as when the list is shorter than the panel,
    // gives −1.
    return firstRow + row < items.size() ? firstRow + row : -1;
}

int PresetDropdownOverlay::shownRows() const
{
    // A 312-pixel panel shows (312 − 12) / 30 = 10 rows; an area smaller than its margins shows 0.
    return std::max(0, (listArea.getHeight() - 2 * listMargin) / rowHeight);
}

void PresetDropdownOverlay::scrollTo(int row)
{
    // The furthest first row still fills the panel: 25 items with 10 shown allow 0 to 15; fewer
    // items than rows allow only 0.
    const int last = std::max(0, items.size() - shownRows());
    const int clamped = juce::jlimit(0, last, row);
    if (clamped == firstRow)
        return;
    firstRow = clamped;
    // The row under the pointer has changed, so the hover is cleared until the next mouse move
    // sets it again.
    hoverIndex = -1;
    repaint();
}

void PresetDropdownOverlay::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One notch of a common mouse wheel moves about a row.
    constexpr float rowsPerUnit = 4.0f;
    // Upward wheel motion (positive deltaY) lowers the count and scrolls towards the top; a deltaY
    // of 0.25 gives −1.0, one row up.
    wheelRows -= (wheel.isReversed ? -wheel.deltaY : wheel.deltaY) * rowsPerUnit;
    // Truncation keeps the fraction with its sign: −1.6 scrolls one row and leaves −0.6 for the
    // next event.
    const int whole = static_cast<int>(wheelRows);
    if (whole == 0)
        return;
    // The leftover is kept even when scrollTo clamps at either end.
    wheelRows -= static_cast<float>(whole);
    scrollTo(firstRow + whole);
}

void PresetDropdownOverlay::mouseMove(const juce::MouseEvent& e)
{
    const int row = rowAt(e.position.x, e.position.y);
    if (row == hoverIndex)
        return;
    hoverIndex = row;
    repaint();
}

void PresetDropdownOverlay::mouseExit(const juce::MouseEvent&)
{
    hoverIndex = -1;
    repaint();
}

void PresetDropdownOverlay::mouseDown(const juce::MouseEvent& e)
{
    const int row = rowAt(e.position.x, e.position.y);
    // Copies, because either callback may destroy this overlay.
    const auto select = onSelect;
    const auto close = onClose;
    // A click in the margins or beside the panel selects nothing and only closes.
    if (row >= 0 && select)
        select(row);
    if (close)
        close();
}

void PresetDropdownOverlay::paint(juce::Graphics& g)
{
    const auto x = static_cast<float>(listArea.getX());
    const auto y = static_cast<float>(listArea.getY());
    const auto w = static_cast<float>(listArea.getWidth());
    const auto h = static_cast<float>(listArea.getHeight());

    // Six translucent layers, each one pixel wider on every side and dropped 3 pixels, overlap
    // most under the panel, so the shadow is darkest there and fades outwards.
    g.setColour(juce::Colours::black.withAlpha(shadowLayerAlpha));
    for (int k = 0; k < shadowLayers; ++k)
    {
        const auto spread = static_cast<float>(k);
        g.fillRoundedRectangle(x - spread, y - spread + shadowDrop, std::max(w + 2.0f * spread, 0.0f),
                               std::max(h + 2.0f * spread, 0.0f), 8.0f + spread);
    }

    WidgetStyle::drawPanel(g, listArea.toFloat());

    // end stops at whichever comes first, the list's end or the panel's last row.
    const int end = std::min(items.size(), firstRow + shownRows());
    for (int i = firstRow; i < end; ++i)
    {
        // With the first shown row 3, item 5 starts 2 × 30 + 6 = 66 pixels below the panel top.
        const float top = y + static_cast<float>(rowHeight * (i - firstRow) + listMargin);
        const bool isHovered = i == hoverIndex;
        const bool isSelected = i == selectedIndex;

        if (groupStarts.count(i) != 0)
        {
            g.setColour(Palette::textBright.withAlpha(0.12f));
            // The rule lies on the top edge of the row that starts the group, inset 12 pixels at
            // each side.
            g.fillRect(x + 12.0f, top, std::max(w - 24.0f, 0.0f), 1.0f);
        }

        if (isHovered)
        {
            g.setColour(juce::Colour(0xff2b2e35));
            g.fillRoundedRectangle(x + 4.0f, top + 1.5f, std::max(w - 8.0f, 0.0f), 27.0f, 5.0f);
            g.setColour(Palette::accent);
            g.fillRoundedRectangle(x + 5.0f, top + 7.0f, 2.5f, 16.0f, 1.2f);
        }
        if (isSelected)
        {
            g.setColour(Palette::accent);
            g.fillEllipse(x + 15.0f, top + 12.0f, 6.0f, 6.0f);
        }

        const auto text = isSelected || isHovered ? Palette::textBright : Palette::textBright.withAlpha(0.78f);
        // A dimmed entry stays dim even when hovered or selected.
        g.setColour(dimmedItems.count(i) != 0 ? Palette::textDim.withAlpha(0.7f) : text);
        g.setFont(makeFont(14.0f, isSelected ? FontStyles::bold : FontStyles::regular));
        g.drawText(items[i], juce::Rectangle<float>(x + textIndent, top, std::max(w - 34.0f, 0.0f), rowHeight),
                   juce::Justification::centredLeft, true);
    }

    // Faint marks where the list goes on beyond the panel.
    g.setColour(Palette::accent.withAlpha(0.6f));
    // The top mark shows rows above, the bottom mark rows below the shown ones.
    if (firstRow > 0)
        g.fillRect(x + w / 2.0f - 10.0f, y + 2.0f, 20.0f, 2.0f);
    if (end < items.size())
        g.fillRect(x + w / 2.0f - 10.0f, y + h - 4.0f, 20.0f, 2.0f);
}

} // namespace tesk
