#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesk
{

// The corner handle that resizes the window. It shows its ridges only while the mouse is over it
// or dragging it, so the resting window keeps its picture untouched; the cursor announces it.
class ScaleGrip : public juce::ResizableCornerComponent
{
public:
    static constexpr int size = 16;

    ScaleGrip(juce::Component& window, juce::ComponentBoundsConstrainer& limits);

    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
};

} // namespace tesk
