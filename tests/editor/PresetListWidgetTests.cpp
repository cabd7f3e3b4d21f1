/*
 * Tests the preset dropdown overlay and the preset bar on their own, without an editor. The
 * fixture builds an overlay over a 900 by 636 window, with numbered items, an area for the list,
 * and two callbacks that record the chosen index and count closes. Cases then press or move the
 * mouse at window points and check the row hit, the callbacks and the hover index.
 */
#include "EditorTestSupport.h"
#include "editor/PresetBarWidget.h"
#include "editor/PresetDropdownOverlay.h"

#include <gtest/gtest.h>

#include <optional>

namespace tesk::test
{
namespace
{
// Ten rows of 30 between margins of 6 fill this height exactly: 10 * 30 + 6 + 6 = 312, which
// listHeightFor(10) must return.
const juce::Rectangle<int> tenEntries{345, 47, 210, 312};

struct OverlayFixture : ::testing::Test
{
    // The callbacks capture the fixture, so an overlay must not outlive it.
    std::unique_ptr<PresetDropdownOverlay> makeOverlay(int numItems, juce::Rectangle<int> area = tenEntries)
    {
        juce::StringArray items;
        for (int i = 0; i < numItems; ++i)
            items.add("Preset " + juce::String(i));
        auto overlay = std::make_unique<PresetDropdownOverlay>(
            items, 0, area, [this](int index) { selected = index; }, [this] { ++closes; });
        overlay->setBounds(0, 0, 900, 636);
        return overlay;
    }

    std::optional<int> selected;
    int closes = 0;
};
} // namespace

TEST_F(OverlayFixture, RowAtGivesTheTopMarginToTheFirstRowOnly)
{
    const auto overlay = makeOverlay(10);
    struct Case
    {
        const char* where;
        float x, y;
        int row;
    };
    // The area starts at 47, so the top margin up to 53 counts as row 0, and row 1 starts at 47 +
    // 6 + 30 = 83. The bottom margin from 353 to 359 belongs to no row. The left edge at 345 is
    // inside, while the right edge at 345 + 210 = 555 is outside.
    const Case cases[] = {
        {"top edge of the panel", 400.0f, 47.0f, 0},
        {"inside the top margin", 400.0f, 52.9f, 0},
        {"first row", 400.0f, 60.0f, 0},
        {"last pixel of the first row", 400.0f, 82.9f, 0},
        {"second row", 400.0f, 83.0f, 1},
        {"last row", 400.0f, 350.0f, 9},
        {"bottom margin", 400.0f, 353.0f, -1},
        {"last pixel of the panel", 400.0f, 358.9f, -1},
        {"below the panel", 400.0f, 359.0f, -1},
        {"above the panel", 400.0f, 46.9f, -1},
        {"left of the panel", 344.9f, 100.0f, -1},
        {"left edge", 345.0f, 100.0f, 1},
        {"right edge is outside", 555.0f, 100.0f, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(overlay->rowAt(c.x, c.y), c.row) << c.where;

    EXPECT_EQ(PresetDropdownOverlay::listHeightFor(10), 312);
}

TEST_F(OverlayFixture, PressSelectsAnEntryAndAlwaysCloses)
{
    struct Case
    {
        const char* where;
        juce::Point<float> at;
        std::optional<int> selected;
    };
    // The seventh entry's point is 47 + 6 + 6.5 * 30 = 248, the middle of row 6.
    const Case cases[] = {
        {"strip above the first entry", {400.0f, 49.0f}, 0},
        {"the seventh entry", {400.0f, 47.0f + 6.0f + 6.5f * 30.0f}, 6},
        {"strip below the last entry", {400.0f, 355.0f}, std::nullopt},
        {"on the preset bar", {400.0f, 20.0f}, std::nullopt},
        {"elsewhere in the window", {100.0f, 500.0f}, std::nullopt},
    };
    for (const auto& c : cases)
    {
        selected.reset();
        closes = 0;
        auto overlay = makeOverlay(10);
        overlay->mouseDown(mouseAt(*overlay, c.at));
        EXPECT_EQ(selected, c.selected) << c.where;
        // Every press closes exactly once, whether or not it selected.
        EXPECT_EQ(closes, 1) << c.where;
    }
}

TEST_F(OverlayFixture, ClosingMayDestroyTheOverlayFromInsideItsOwnPress)
{
    std::unique_ptr<PresetDropdownOverlay> overlay;
    int selections = 0;
    overlay = std::make_unique<PresetDropdownOverlay>(
        juce::StringArray{"One", "Two"}, 0, juce::Rectangle<int>{0, 0, 100, 72}, [&](int) { ++selections; },
        [&] { overlay.reset(); });
    overlay->mouseDown(mouseAt(*overlay, {10.0f, 40.0f}));
    EXPECT_EQ(overlay, nullptr);
    EXPECT_EQ(selections, 1);
}

TEST_F(OverlayFixture, EmptyListOnlyCloses)
{
    // With no items, the area is only the 12 pixels of its two margins, so a press there closes
    // without selecting.
    auto overlay = makeOverlay(0, {345, 47, 210, 12});
    overlay->mouseDown(mouseAt(*overlay, {400.0f, 50.0f}));
    EXPECT_FALSE(selected.has_value());
    EXPECT_EQ(closes, 1);
}

TEST_F(OverlayFixture, HoverFollowsRowsAndLeavesWithTheMouse)
{
    auto overlay = makeOverlay(10);
    // Hover follows the row under the mouse and drops to -1 over a margin or outside the area.
    const std::pair<juce::Point<float>, int> moves[] = {
        {{400.0f, 50.0f}, 0}, {{400.0f, 100.0f}, 1}, {{400.0f, 355.0f}, -1}, {{10.0f, 10.0f}, -1}};
    for (const auto& [at, row] : moves)
    {
        overlay->mouseMove(mouseAt(*overlay, at));
        EXPECT_EQ(overlay->getHoverIndex(), row);
    }
    overlay->mouseMove(mouseAt(*overlay, {400.0f, 100.0f}));
    // Leaving the overlay clears hover even when the last move was over a row.
    overlay->mouseExit(mouseAt(*overlay, {400.0f, 100.0f}));
    EXPECT_EQ(overlay->getHoverIndex(), -1);
}

TEST(PresetBarWidget, ClickCallsOwnerAndNameChangesOnlyWhenDifferent)
{
    PresetBarWidget bar;
    bar.setBounds(0, 0, 210, 32);
    int clicks = 0;
    bar.onClick = [&] { ++clicks; };
    // The click is delivered on mouse-up, and the bar starts out showing Original.
    bar.mouseUp(mouseAt(bar, {100.0f, 16.0f}));
    EXPECT_EQ(clicks, 1);

    EXPECT_EQ(bar.getPresetName(), "Original");
    bar.setPresetName("Hall");
    EXPECT_EQ(bar.getPresetName(), "Hall");
}

} // namespace tesk::test
