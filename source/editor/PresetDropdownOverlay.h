#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    int getHoverIndex() const { return hoverIndex; }

private:
    juce::StringArray items;
    int selectedIndex;
    int hoverIndex = -1;
    juce::Rectangle<int> listArea;
    std::function<void(int)> onSelect;
    std::function<void()> onClose;
};

} // namespace tesk
