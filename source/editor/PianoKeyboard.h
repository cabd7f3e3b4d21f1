#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/AccessibleKey.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace tesk
{

class PianoEngine;

// The playable 88-key keyboard. It draws every key itself, plays the key under the mouse with a
// velocity taken from how far down the key it is pressed, and lights the keys the engine reports
// as sounding.
class PianoKeyboard : public juce::Component
{
public:
    static constexpr int lowestNote = 21;  // A0
    static constexpr int highestNote = 108; // C8
    static constexpr int numWhiteKeys = 52;

    explicit PianoKeyboard(PianoEngine& engine);

    static bool isBlackKey(int note);
    // How many white keys lie below a note on this keyboard (a white note's own index).
    static int whiteKeysBelow(int note);

    juce::Rectangle<float> whiteKeyBounds(int whiteIndex) const;
    juce::Rectangle<float> blackKeyBounds(int note) const;

    // The note a press at (x, y) plays, and its velocity.
    int noteAtPosition(float x, float y, float& velocity) const;

    // Lets go of the key the mouse holds, as a release of the button would.
    void releaseMouseNote();
    // Lets go of every note this keyboard started, the mouse's and assistive technology's.
    void releaseAllNotes();

    // Plays a note as a short press, for assistive technology pressing a key's button.
    void playBriefly(int note);
    static constexpr int briefPressMs = 400;
    static constexpr float briefPressVelocity = 0.7f;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void(int note, float velocity)> onNoteOn;
    std::function<void(int note)> onNoteOff;

private:
    enum class KeyLook
    {
        idle,
        held,
        pedalHeld
    };
    KeyLook lookOf(int note) const;
    float whiteKeyWidth() const { return static_cast<float>(getWidth()) / numWhiteKeys; }
    void paintWhiteKeys(juce::Graphics& g) const;
    void paintBlackKeys(juce::Graphics& g) const;

    PianoEngine* engine;
    int mouseNote = -1;
    std::vector<std::unique_ptr<AccessibleKey>> accessibleKeys; // from the lowest note up
    std::set<int> briefNotes; // started by playBriefly, not yet released
};

} // namespace tesk
