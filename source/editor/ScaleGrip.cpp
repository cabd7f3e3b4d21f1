#include "editor/ScaleGrip.h"

#include "editor/Palette.h"

namespace tesk
{

ScaleGrip::ScaleGrip(juce::Component& window, juce::ComponentBoundsConstrainer& limits)
    : juce::ResizableCornerComponent(&window, &limits)
{
    // A mouse-only handle: the host and the keyboard have their own ways to size the window.
    setAccessible(false);
    setWantsKeyboardFocus(false);
}

void ScaleGrip::paint(juce::Graphics& g)
{
    if (!isMouseOverOrDragging())
        return;
    getLookAndFeel().drawCornerResizer(g, getWidth(), getHeight(), true, isMouseButtonDown());
}

void ScaleGrip::mouseEnter(const juce::MouseEvent& e)
{
    juce::ResizableCornerComponent::mouseEnter(e);
    repaint();
}

void ScaleGrip::mouseExit(const juce::MouseEvent& e)
{
    juce::ResizableCornerComponent::mouseExit(e);
    repaint();
}

void ScaleGrip::mouseUp(const juce::MouseEvent& e)
{
    juce::ResizableCornerComponent::mouseUp(e);
    repaint();
}

} // namespace tesk
