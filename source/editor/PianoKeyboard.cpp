/*
 * Draws an 88-key keyboard, turns mouse presses and assistive key presses into onNoteOn and
 * onNoteOff calls, and colours each key from the engine's per-key state. whiteKeyBounds and
 * blackKeyBounds give the geometry shared by hit-testing, painting and the AccessibleKey buttons,
 * so a key responds where it is drawn. The mouse holds at most one note, mouseNote, which is -1
 * for none. Notes started by playBriefly stay in briefNotes until their timer or releaseAllNotes
 * lets them go.
 */
#include "editor/PianoKeyboard.h"

#include "editor/EditorFonts.h"
#include "editor/Palette.h"
#include "engine/PianoEngine.h"

namespace tesk
{
namespace
{
using juce::Colour;

constexpr float blackKeyWidth = 0.62f;  // of a white key
constexpr float blackKeyHeight = 0.61f; // of the keyboard
constexpr float blackKeySoftest = 0.14f;
constexpr float whiteKeySoftest = 0.12f;

struct Gradient
{
    Colour top, bottom;
};

// A deeper press plays louder: velocity rises linearly from softest at the key's top to 1 at its
// foot. A white key 100 px high pressed at y 50 gives 0.12 + 0.88 × 0.5 = 0.56. The max guards
// against dividing by a zero height.
float velocityFor(float y, float keyHeight, float softest)
{
    const float depth = juce::jlimit(0.0f, 1.0f, y / std::max(keyHeight, 1.0f));
    return juce::jlimit(softest, 1.0f, softest + (1.0f - softest) * depth);
}
} // namespace

PianoKeyboard::PianoKeyboard(PianoEngine& engineToShow) : engine(&engineToShow)
{
    setTitle("Keyboard");
    // Assistive technology lists the keys' buttons as the keyboard's own children.
    setFocusContainerType(FocusContainerType::focusContainer);
    // Adds one button per note, 88 in all, in the same order as the notes.
    for (int note = lowestNote; note <= highestNote; ++note)
    {
        accessibleKeys.push_back(std::make_unique<AccessibleKey>(note, [this](int n) { playBriefly(n); }));
        addAndMakeVisible(*accessibleKeys.back());
    }
}

void PianoKeyboard::resized()
{
    // Each key's button lies over its drawing, so a screen reader shows it in the right place.
    for (auto& key : accessibleKeys)
    {
        const int note = key->getNote();
        const auto bounds = isBlackKey(note) ? blackKeyBounds(note) : whiteKeyBounds(whiteKeysBelow(note));
        key->setBounds(bounds.getSmallestIntegerContainer());
    }
}

std::unique_ptr<juce::AccessibilityHandler> PianoKeyboard::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::group);
}

void PianoKeyboard::playBriefly(int note)
{
    // A second press while the brief note still sounds is ignored instead of starting the note
    // again.
    if (!onNoteOn || briefNotes.count(note) != 0)
        return;
    briefNotes.insert(note);
    onNoteOn(note, briefPressVelocity);
    repaint();
    // The timer holds a SafePointer rather than this, so if the keyboard is deleted within the 400
    // ms the callback finds null and touches nothing.
    juce::Timer::callAfterDelay(briefPressMs, [safeThis = juce::Component::SafePointer<PianoKeyboard>(this), note] {
        auto* keyboard = safeThis.getComponent();
        if (keyboard == nullptr || keyboard->briefNotes.erase(note) == 0)
            return; // the window closed and released it already
        if (keyboard->onNoteOff)
            keyboard->onNoteOff(note);
        keyboard->repaint();
    });
}

void PianoKeyboard::releaseAllNotes()
{
    releaseMouseNote();
    for (const int note : briefNotes)
        if (onNoteOff)
            onNoteOff(note);
    // Once the set is cleared, the pending timers find nothing to erase, so they send no second
    // note-off.
    briefNotes.clear();
}

bool PianoKeyboard::isBlackKey(int note)
{
    // Counts pitch classes from C, where 1, 3, 6, 8 and 10 are the sharps. A0 (21) gives 9, which
    // is a white key.
    switch (note % 12)
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10: return true;
    default: return false;
    }
}

int PianoKeyboard::whiteKeysBelow(int note)
{
    int count = 0;
    // Counts note by note upward from A0. For C1 (24), A0 and B0 lie below, so the result is 2.
    for (int n = lowestNote; n < note; ++n)
        if (!isBlackKey(n))
            ++count;
    return count;
}

juce::Rectangle<float> PianoKeyboard::whiteKeyBounds(int whiteIndex) const
{
    const float ww = whiteKeyWidth();
    return {static_cast<float>(whiteIndex) * ww, 0.0f, ww, static_cast<float>(getHeight())};
}

juce::Rectangle<float> PianoKeyboard::blackKeyBounds(int note) const
{
    // Centred on the boundary between the white keys below and above it.
    const float ww = whiteKeyWidth();
    // For A#0 (22), one white key lies below, so this key straddles x equal to one white-key
    // width. It is 0.62 of a white key wide and 0.61 of the keyboard's height.
    const float boundary = static_cast<float>(whiteKeysBelow(note)) * ww;
    return {boundary - 0.5f * blackKeyWidth * ww, 0.0f, blackKeyWidth * ww,
            blackKeyHeight * static_cast<float>(getHeight())};
}

int PianoKeyboard::noteAtPosition(float x, float y, float& velocity) const
{
    // Black keys lie on top of the white keys, so they are hit first.
    for (int note = lowestNote; note <= highestNote; ++note)
    {
        if (!isBlackKey(note))
            continue;
        const auto key = blackKeyBounds(note);
        if (key.contains(x, y))
        {
            velocity = velocityFor(y, key.getHeight(), blackKeySoftest);
            return note;
        }
    }

    // A press to the left or right of the keys still maps to the first or last white key. A white
    // key's velocity is measured over the full height, so a press below the black keys plays
    // loudest.
    const int whiteIndex = juce::jlimit(0, numWhiteKeys - 1, static_cast<int>(x / whiteKeyWidth()));
    velocity = velocityFor(y, static_cast<float>(getHeight()), whiteKeySoftest);

    int note = lowestNote;
    // Walks up to the whiteIndex-th white note. Index 2 counts A0, skips A#0, counts B0 and stops
    // at C1 (24).
    for (int seen = -1;; ++note)
        if (!isBlackKey(note) && ++seen == whiteIndex)
            return note;
}

void PianoKeyboard::mouseDown(const juce::MouseEvent& e)
{
    float velocity = 0.0f;
    // Every position yields some note, so each press starts one.
    mouseNote = noteAtPosition(e.position.x, e.position.y, velocity);
    if (onNoteOn)
        onNoteOn(mouseNote, velocity);
    repaint();
}

void PianoKeyboard::mouseDrag(const juce::MouseEvent& e)
{
    float velocity = 0.0f;
    const int note = noteAtPosition(e.position.x, e.position.y, velocity);
    // Moving within the same key does nothing. Crossing into another key releases the old note and
    // plays the new one, so a drag plays a glissando.
    if (note == mouseNote)
        return;
    if (mouseNote >= 0 && onNoteOff)
        onNoteOff(mouseNote);
    mouseNote = note;
    if (onNoteOn)
        onNoteOn(note, velocity);
    repaint();
}

void PianoKeyboard::mouseUp(const juce::MouseEvent&)
{
    releaseMouseNote();
}

void PianoKeyboard::releaseMouseNote()
{
    if (mouseNote >= 0 && onNoteOff)
        onNoteOff(mouseNote);
    mouseNote = -1;
    repaint();
}

PianoKeyboard::KeyLook PianoKeyboard::lookOf(int note) const
{
    const auto state = engine->keyStates[static_cast<size_t>(note)].load(std::memory_order_relaxed);
    // The mouse's own key lights at once, before the engine has reported it. A held key takes
    // precedence over a pedal-held one.
    if ((state & KeyHeld) != 0 || note == mouseNote)
        return KeyLook::held;
    return (state & KeyPedalHeld) != 0 ? KeyLook::pedalHeld : KeyLook::idle;
}

void PianoKeyboard::paint(juce::Graphics& g)
{
    // White keys are painted first so the black keys cover them, and then a shadow is laid across
    // the top 7 px of both.
    paintWhiteKeys(g);
    paintBlackKeys(g);

    constexpr float topShadowDepth = 7.0f;
    g.setGradientFill(juce::ColourGradient(Colour(0xaa000000), 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f,
                                           topShadowDepth, false));
    g.fillRect(0.0f, 0.0f, static_cast<float>(getWidth()), topShadowDepth);
}

void PianoKeyboard::paintWhiteKeys(juce::Graphics& g) const
{
    const float ww = whiteKeyWidth();
    const float kw = std::max(ww - 0.9f, 0.0f);
    const float kh = std::max(static_cast<float>(getHeight()) - 1.0f, 0.0f);
    const float bottom = kh + 0.5f;
    constexpr float lipHeight = 3.0f;
    constexpr int labelHeight = 17;

    int whiteIndex = 0;
    for (int note = lowestNote; note <= highestNote; ++note)
    {
        if (isBlackKey(note))
            continue;

        // Each key is 0.9 px narrower than its slot and shifted by 0.45 px, which leaves an even
        // gap between neighbours.
        const float x = ww * static_cast<float>(whiteIndex++) + 0.45f;
        const auto look = lookOf(note);
        const Gradient body = look == KeyLook::held        ? Gradient{Palette::accent, Palette::accentLight}
                              : look == KeyLook::pedalHeld ? Gradient{Colour(0xffb89668), Colour(0xffdfc092)}
                                                           : Gradient{Colour(0xffd5d8de), Colour(0xfff4f5f7)};
        g.setGradientFill(juce::ColourGradient(body.top, x, 0.5f, body.bottom, x, bottom, false));
        g.fillRoundedRectangle(x, 0.5f, kw, kh, 2.0f);

        g.setColour(look == KeyLook::held ? Colour(0xff9c6525) : Colour(0xff9ea2aa));
        g.fillRect(x, bottom - lipHeight, kw, lipHeight);

        if (note % 12 == 0)
        {
            g.setColour(look == KeyLook::held ? Colour(0xff2b1c08) : Colour(0xff70747c));
            g.setFont(makeFont(8.5f));
            const int labelTop = static_cast<int>(bottom) - labelHeight;
            // Labels every C with its octave, with MIDI 60 as C4: note / 12 - 1 gives 1 for C1
            // (24) and 8 for C8 (108).
            g.drawText("C" + juce::String(note / 12 - 1), juce::roundToInt(x), labelTop, juce::roundToInt(kw),
                       std::max(juce::roundToInt(kh) - labelTop, 0), juce::Justification::centred, true);
        }
    }
}

void PianoKeyboard::paintBlackKeys(juce::Graphics& g) const
{
    for (int note = lowestNote; note <= highestNote; ++note)
    {
        if (!isBlackKey(note))
            continue;

        const auto key = blackKeyBounds(note);
        const float x = key.getX(), bw = key.getWidth(), bh = key.getHeight();
        constexpr float corner = 1.8f;

        g.setColour(Colour(0x88000000));
        g.fillRoundedRectangle(x, 1.8f, bw, bh, corner);

        const auto look = lookOf(note);
        const Gradient body = look == KeyLook::held ? Gradient{Palette::accentLight, Palette::accent.darker(0.25f)}
                              : look == KeyLook::pedalHeld ? Gradient{Colour(0xff9c733e), Colour(0xff5e4321)}
                                                           : Gradient{Colour(0xff282a2f), Colour(0xff121316)};
        g.setGradientFill(juce::ColourGradient(body.top, x, 0.0f, body.bottom, x, bh, false));
        g.fillRoundedRectangle(x, 0.0f, bw, bh, corner);

        g.setColour(Colour(0x33ffffff));
        // A faint outline inset by 0.8 px gives the key a raised edge. The max calls stop its size
        // from going negative on a tiny keyboard.
        g.drawRoundedRectangle(x + 0.8f, 0.8f, std::max(bw - 1.6f, 0.0f), std::max(bh - 1.6f, 0.0f), 1.4f, 0.7f);
    }
}

} // namespace tesk
