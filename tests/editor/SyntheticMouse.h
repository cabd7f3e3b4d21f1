#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events made by hand, for driving widgets without a window or a display (the editor tests
// and the snapshot tool).
namespace tesk::test
{

// A mouse event at a position in a component's own coordinates, as the framework would deliver it.
inline juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> position,
                                juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            modifiers,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            position,
            now,
            1,
            false};
}

// The first child of a given widget type, searched through the children's children too (the
// editor's controls sit on its face component).
template <typename Widget>
Widget* findChild(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* widget = dynamic_cast<Widget*>(child))
            return widget;
    for (auto* child : parent.getChildren())
        if (auto* widget = findChild<Widget>(*child))
            return widget;
    return nullptr;
}

} // namespace tesk::test
