/*
 * Gives each on-screen key an accessible button titled with its note name, whose press action
 * calls back with that note. The component passes every mouse click, its own and its children's,
 * through to the keyboard beneath.
 */
#include "editor/AccessibleKey.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tesk
{

AccessibleKey::AccessibleKey(int keyNote, std::function<void(int)> pressCallback)
    : note(keyNote), onPress(std::move(pressCallback))
{
    setTitle(nameOf(note));
    setInterceptsMouseClicks(false, false);
}

juce::String AccessibleKey::nameOf(int note)
{
    // Middle C (note 60) is C4, as on the keyboard's own labels.
    constexpr int middleCOctave = 4;
    return juce::MidiMessage::getMidiNoteName(note, true, true, middleCOctave);
}

std::unique_ptr<juce::AccessibilityHandler> AccessibleKey::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press, [this] {
            // With an empty callback, the press action does nothing.
            if (onPress)
                onPress(note);
        }));
}

} // namespace tesk
