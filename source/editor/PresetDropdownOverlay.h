#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

namespace tesk
{

// The open preset list. The component covers the whole window so that a click anywhere closes
// the list; only the list panel is painted.
class PresetDropdownOverlay : public juce::Component
{
public:
    static constexpr int rowHeight = 30;
    static constexpr int listMargin = 6; // above the first and below the last row

    PresetDropdownOverlay(juce::StringArray items, int selectedIndex, juce::Rectangle<int> listArea,
                          std::function<void(int)> onSelect, std::function<void()> onClose);

    // The entry under a point in the overlay's coordinates, or -1.
    int rowAt(float x, float y) const;

    // The height of a list of n entries with its margins.
    static int listHeightFor(int numItems) { return numItems * rowHeight + 2 * listMargin; }

    // Draws an entry greyed out (it can still be clicked; the owner decides what that does).
    void setDimmed(int index) { dimmedItems.insert(index); }
    // Draws a thin rule above an entry that starts a new group.
    void setGroupStart(int index) { groupStarts.insert(index); }

    // When the panel is shorter than the list, the wheel scrolls it; this is its first shown entry.
    int getFirstShownRow() const { return firstRow; }
    void scrollTo(int row);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;

    int getHoverIndex() const { return hoverIndex; }
    int getNumItems() const { return items.size(); }
    const juce::String& getItem(int index) const { return items.getReference(index); }

private:
    juce::StringArray items;
    int selectedIndex;
    int hoverIndex = -1;
    juce::Rectangle<int> listArea;
    std::function<void(int)> onSelect;
    std::function<void()> onClose;
    std::set<int> dimmedItems;
    std::set<int> groupStarts;
    int firstRow = 0;
    float wheelRows = 0.0f; // wheel movement not yet turned into whole rows

    int shownRows() const;
};

} // namespace tesk
