/*
 * Tests the piano keyboard on its own at the editor's 876 × 62 size: the 88-key layout, the note
 * and velocity at any point, including points off the keyboard, the note on and off callbacks
 * during presses and drags, and the colours of held keys. The fixture records each callback as a
 * string. The keyboard reads key states from the processor's engine, so a test can write those
 * states directly to compare MIDI-held keys with mouse-held ones.
 */
#include "EditorTestSupport.h"
#include "editor/PianoKeyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace tesk::test
{
namespace
{
// The editor's keyboard: 876 x 62, so a white key is 16.846 wide and a black key 37.82 high.
constexpr float width = 876.0f;
constexpr float height = 62.0f;
// 876 / 52 white keys ≈ 16.846 pixels per white key.
constexpr float whiteKey = width / 52.0f;
// Black keys end at 0.61 × 62 ≈ 37.82 pixels from the top.
constexpr float blackKeyBottom = 0.61f * height;

struct KeyboardFixture : ::testing::Test
{
    KeyboardFixture()
    {
        keyboard.setSize(static_cast<int>(width), static_cast<int>(height));
        keyboard.onNoteOn = [this](int note, float) { events.push_back("on " + std::to_string(note)); };
        keyboard.onNoteOff = [this](int note) { events.push_back("off " + std::to_string(note)); };
    }

    // The x of the middle of a white key, counted from A0 = 0.
    static float whiteCentre(int whiteIndex) { return (static_cast<float>(whiteIndex) + 0.5f) * whiteKey; }

    TeskPianoProcessor processor;
    PianoKeyboard keyboard{processor.engine};
    std::vector<std::string> events;
};

// 23 = 2 + 3 × 7.
constexpr int c4WhiteIndex = 23; // A0 and B0, then three octaves of seven white keys
} // namespace

TEST_F(KeyboardFixture, KeyLayoutCoversEightyEightKeys)
{
    // 52 white plus 36 black make 88 keys.
    EXPECT_EQ(PianoKeyboard::whiteKeysBelow(PianoKeyboard::highestNote + 1), 52);
    int black = 0;
    for (int n = PianoKeyboard::lowestNote; n <= PianoKeyboard::highestNote; ++n)
        black += PianoKeyboard::isBlackKey(n) ? 1 : 0;
    EXPECT_EQ(black, 36);
    EXPECT_EQ(PianoKeyboard::whiteKeysBelow(60), c4WhiteIndex);
}

TEST_F(KeyboardFixture, NoteAndVelocityAtPosition)
{
    const float c4 = whiteCentre(c4WhiteIndex);
    const float cSharp4 = static_cast<float>(c4WhiteIndex + 1) * whiteKey; // on the C-D boundary

    struct Case
    {
        const char* where;
        float x, y;
        int note;
        float velocity;
    };
    // White keys give 0.12 + 0.88 × y / 62 and black keys 0.14 + 0.86 × y / 37.82, held to the
    // key's range: y = 62 gives 1.0, points above give the minimum and points below give 1.0. Off
    // either end the note clamps to 21 or 108, and y = 31 gives 0.12 + 0.88 × 0.5 = 0.56. At 0.32
    // of a white key (about 5.4 px) left of the C–D boundary the point already lies outside C#4,
    // so it plays C4.
    const Case cases[] = {
        {"top of a white key", c4, 0.0f, 60, 0.12f},
        {"bottom edge of a white key", c4, height, 60, 1.0f},
        {"middle of a white key below the black keys", c4 - 0.3f * whiteKey, 50.0f, 60, 0.12f + 0.88f * 50.0f / height},
        {"top of a black key", cSharp4, 0.0f, 61, 0.14f},
        {"black key just above its bottom edge", cSharp4, blackKeyBottom - 0.01f, 61, 0.14f + 0.86f * (blackKeyBottom - 0.01f) / blackKeyBottom},
        {"white key beside a black key's lower half", cSharp4 - 0.1f * whiteKey, blackKeyBottom, 60, 0.12f + 0.88f * blackKeyBottom / height},
        {"just left of a black key, same height", cSharp4 - 0.32f * whiteKey, 5.0f, 60, 0.12f + 0.88f * 5.0f / height},
        {"left of the keyboard", -40.0f, 31.0f, 21, 0.56f},
        {"right of the keyboard", width + 40.0f, 31.0f, 108, 0.56f},
        {"above the keyboard", c4, -10.0f, 60, 0.12f},
        {"below the keyboard", c4, height + 30.0f, 60, 1.0f},
    };
    for (const auto& c : cases)
    {
        float velocity = -1.0f;
        EXPECT_EQ(keyboard.noteAtPosition(c.x, c.y, velocity), c.note) << c.where;
        EXPECT_NEAR(velocity, c.velocity, 1e-5f) << c.where;
    }
}

TEST_F(KeyboardFixture, PressAndReleaseSendsOnePair)
{
    keyboard.mouseDown(mouseAt(keyboard, {whiteCentre(c4WhiteIndex), 50.0f}));
    // A drag that stays on the same key must not restart its note.
    keyboard.mouseDrag(mouseAt(keyboard, {whiteCentre(c4WhiteIndex) + 1.0f, 52.0f}));
    keyboard.mouseUp(mouseAt(keyboard, {whiteCentre(c4WhiteIndex) + 1.0f, 52.0f}));
    EXPECT_EQ(events, (std::vector<std::string>{"on 60", "off 60"}));
}

TEST_F(KeyboardFixture, DragsPlayEachKeyEnteredInOrder)
{
    struct Case
    {
        const char* what;
        std::vector<float> xs;
        float y;
        std::vector<std::string> expected;
    };
    const float blackZone = 10.0f;
    const float c4 = whiteCentre(c4WhiteIndex);
    // Each key the drag enters ends the previous note before starting its own. Along y = 10, C4
    // left of its black key, the C–D boundary and just right of D4's centre give 60, 61 and 62.
    // Dragging left of A0 clamps to 21 and starts nothing new. A drag past the right end clamps to
    // 108 and then ends it on release.
    const Case cases[] = {
        {"across C4, C#4 and D4 along the black keys",
         {c4 - 0.3f * whiteKey, c4 + 0.5f * whiteKey, whiteCentre(c4WhiteIndex + 1) + 0.1f * whiteKey},
         blackZone,
         {"on 60", "off 60", "on 61", "off 61", "on 62", "off 62"}},
        {"from A0 leftwards beyond the keyboard", {whiteCentre(0), 2.0f, -30.0f, -300.0f}, 50.0f, {"on 21", "off 21"}},
        {"ending and released outside the keyboard",
         {whiteCentre(50), whiteCentre(51), width + 100.0f},
         height + 100.0f,
         {"on 107", "off 107", "on 108", "off 108"}},
    };
    for (const auto& c : cases)
    {
        events.clear();
        keyboard.mouseDown(mouseAt(keyboard, {c.xs.front(), c.y}));
        for (size_t i = 1; i < c.xs.size(); ++i)
            keyboard.mouseDrag(mouseAt(keyboard, {c.xs[i], c.y}));
        keyboard.mouseUp(mouseAt(keyboard, {c.xs.back(), c.y}));
        EXPECT_EQ(events, c.expected) << c.what;
    }
}

TEST_F(KeyboardFixture, MouseAndMidiHeldKeysLightAlike)
{
    // Snapshots the keyboard and samples at y = 50, in the lower part of the white key, below the
    // black keys, at the centre of the note's white key.
    const auto keyColour = [this](int note) {
        const auto image = keyboard.createComponentSnapshot(keyboard.getLocalBounds());
        const int x = static_cast<int>(whiteCentre(PianoKeyboard::whiteKeysBelow(note)));
        return image.getPixelAt(x, 50);
    };
    const auto idle = keyColour(64);

    // Note 64 is a white key; writing the engine's key state directly stands for a key held by
    // MIDI, then one held by the pedal, before the state is cleared for the mouse test.
    processor.engine.keyStates[64] = KeyHeld;
    const auto midiHeld = keyColour(64);
    processor.engine.keyStates[64] = KeyPedalHeld;
    const auto pedalHeld = keyColour(64);
    processor.engine.keyStates[64] = 0;

    keyboard.mouseDown(mouseAt(keyboard, {whiteCentre(PianoKeyboard::whiteKeysBelow(64)), 50.0f}));
    const auto mouseHeld = keyColour(64);
    keyboard.mouseUp(mouseAt(keyboard, {whiteCentre(PianoKeyboard::whiteKeysBelow(64)), 50.0f}));

    EXPECT_EQ(midiHeld, mouseHeld);
    EXPECT_NE(midiHeld, idle);
    EXPECT_NE(pedalHeld, idle);
    EXPECT_NE(pedalHeld, midiHeld);
    // Held keys must look amber: red exceeds blue by more than 60.
    EXPECT_GT(midiHeld.getRed(), midiHeld.getBlue() + 60) << "held keys are amber";
}

} // namespace tesk::test
