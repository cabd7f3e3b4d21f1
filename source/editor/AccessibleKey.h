#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tesk
{

// One key of the on-screen keyboard as assistive technology sees it: a button named by its note
// ("C4", "F#5") lying over the key's drawing. It draws nothing and lets the mouse through to the
// keyboard, which keeps playing the keys itself.
class AccessibleKey : public juce::Component
{
public:
    AccessibleKey(int note, std::function<void(int note)> onPress);

    static juce::String nameOf(int note);
    int getNote() const { return note; }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    int note;
    std::function<void(int)> onPress;
};

} // namespace tesk
