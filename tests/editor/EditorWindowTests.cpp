/*
 * Drives the full editor with synthetic key presses, mouse events and message-loop pumping, then
 * checks what reaches the processor: window size and scale, the drawn background, notes and pedal
 * from the computer keyboard, the on-screen keyboard, the preset list and parameter bindings. Note
 * and pedal results are read with drainUiEvents, which runs one audio block and lists what the
 * editor queued. KeyboardTestEditor swaps real keyboard state for a set of held keys.
 * GestureCounter counts what a host would see, and pumpMessages lets posted calls, timers and
 * attachments run before a check.
 */
#include "EditorTestSupport.h"
#include "editor/TeskPianoEditor.h"

#include <gtest/gtest.h>

#include <set>

namespace tesk::test
{
namespace
{
// The editor with a keyboard whose keys the test holds down and lets go.
class KeyboardTestEditor : public TeskPianoEditor
{
public:
    using TeskPianoEditor::TeskPianoEditor;

    // Adds the key to the held set before keyStateChanged and keyPressed run, so any isKeyDown
    // query made during either call already sees it held; lastPressConsumed keeps keyPressed's
    // answer for the test to check.
    void press(const juce::KeyPress& key, int physicalKey)
    {
        down.insert(physicalKey);
        keyStateChanged(true);
        lastPressConsumed = keyPressed(key);
    }

    // Drops the key first, so keyStateChanged(false) finds it up; no keyPressed call follows,
    // matching a real release.
    void release(int physicalKey)
    {
        down.erase(physicalKey);
        keyStateChanged(false);
    }

    std::set<int> down;
    bool lastPressConsumed = false;

protected:
    // Answers from the test's set in place of the real keyboard, so tests can hold several keys at
    // once, or repeat a press of a key already held.
    bool isKeyDown(int keyCode) const override { return down.count(keyCode) != 0; }
};

// Counts the change gestures a host sees on one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Registers in the constructor and unregisters in the destructor, so the counter must not
    // outlive the parameter it listens to.
    explicit GestureCounter(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~GestureCounter() override { parameter.removeListener(this); }
    void parameterValueChanged(int, float) override {}
    // Each begin adds to begins and each end to ends; a balanced pair means one complete gesture.
    void parameterGestureChanged(int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& parameter;
    int begins = 0;
    int ends = 0;
};

// Runs the message loop for the given time, so posted calls, timers and parameter attachments get
// to act before the next check.
void pumpMessages(int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

struct EditorFixture : ::testing::Test
{
    // Runs after both members exist, since the editor is built by its member initialiser before
    // this body, so every later trace holds only what the test itself caused.
    EditorFixture() { drainUiEvents(processor); }

    TeskPianoProcessor processor;
    std::unique_ptr<KeyboardTestEditor> editor = std::make_unique<KeyboardTestEditor>(processor);
};

const juce::KeyPress letterA{'a'};
} // namespace

// Each drag goes through the constrainer and must keep the 900:636 shape: a 1350 × 700 request
// gives 1350 × 954 (1350 × 636 / 900), 3000 × 3000 clamps to the maximum of 1800 × 1272, and 100 ×
// 100 rises to the minimum of 675 × 477. The processor's editorScale then reads width / 900, for
// example 1.5 for 1350.
TEST_F(EditorFixture, WindowOpensAtDesignSizeAndResizesKeepingItsAspect)
{
    EXPECT_EQ(editor->getWidth(), 900);
    EXPECT_EQ(editor->getHeight(), 636);
    EXPECT_TRUE(editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 675);
    EXPECT_EQ(constrainer->getMinimumHeight(), 477);
    EXPECT_EQ(constrainer->getMaximumWidth(), 1800);
    EXPECT_EQ(constrainer->getMaximumHeight(), 1272);

    // What the corner and the host's own resizing go through.
    const struct
    {
        juce::Rectangle<int> asked;
        int width, height;
    } drags[]{{{0, 0, 1350, 700}, 1350, 954}, {{0, 0, 3000, 3000}, 1800, 1272}, {{0, 0, 100, 100}, 675, 477}};
    for (const auto& drag : drags)
    {
        // The four flags stretch only the bottom and right edges, as dragging the lower right
        // corner does.
        constrainer->setBoundsForComponent(editor.get(), drag.asked, false, false, true, true);
        EXPECT_EQ(editor->getWidth(), drag.width);
        EXPECT_EQ(editor->getHeight(), drag.height);
        EXPECT_NEAR(processor.editorScale.load(), static_cast<float>(drag.width) / 900.0f, 1.0e-6f);
    }
}

TEST_F(EditorFixture, OneTransformScalesEveryControl)
{
    // The face keeps its design-size layout and one transform enlarges it; the keyboard's face
    // rectangle (12, 565, 876, 62) times 1.5 gives the window area (18, 847.5, 1314, 93).
    editor->setScale(1.5f);
    ASSERT_EQ(editor->getWidth(), 1350);
    auto& face = editor->getFace();
    EXPECT_EQ(face.getBounds(), juce::Rectangle<int>(0, 0, 900, 636)) << "laid out at the design size";

    auto* keyboard = findChild<PianoKeyboard>(*editor);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->getBounds(), juce::Rectangle<int>(12, 565, 876, 62));
    EXPECT_EQ(editor->getLocalArea(keyboard, keyboard->getLocalBounds().toFloat()),
              juce::Rectangle<float>(18.0f, 847.5f, 1314.0f, 93.0f));
    editor->setVisible(true); // only a visible window answers where a click lands
    // Window point (675, 900) divided by 1.5 is (450, 600) at design size, inside the keyboard's
    // rows 565 to 627, so hit testing must pass through the transform.
    EXPECT_EQ(editor->getComponentAt(450 * 3 / 2, 600 * 3 / 2), keyboard) << "clicks land on the scaled controls";

    editor->setScale(1.0f);
    EXPECT_TRUE(face.getTransform().isIdentity());
}

TEST_F(EditorFixture, BackgroundIsNeverEnlargedNorShrunkMoreThanTwofold)
{
    // Device pixels per window unit, and the picture drawn for them: the twice-size picture from
    // 1 up (a 200 % window on a standard screen draws it pixel for pixel), its half-size copy below.
    const struct
    {
        float pixelsPerUnit;
        int pictureWidth;
    } cases[]{{0.75f, 900}, {0.99f, 900}, {1.0f, 1800}, {1.5f, 1800}, {2.0f, 1800}};
    // At 1 and above the 1800-wide picture is drawn; below 1 its 900-wide copy is. The height
    // check keeps the 900:636 shape without dividing.
    for (const auto& [pixelsPerUnit, pictureWidth] : cases)
    {
        const auto& picture = editor->getFace().backgroundFor(pixelsPerUnit);
        EXPECT_EQ(picture.getWidth(), pictureWidth) << pixelsPerUnit;
        EXPECT_EQ(picture.getHeight() * 900, pictureWidth * 636) << pixelsPerUnit;
    }

    // The half-size copy is the mean of each 2 x 2 block, not a sample of one pixel.
    const auto& full = editor->getFace().backgroundFor(2.0f);
    const auto& half = editor->getFace().backgroundFor(0.75f);
    // Design point (450, 216) in the half-size copy matches the 2 × 2 block at (900, 432) to (901,
    // 433) in the full picture; the tolerance of 1 allows for rounding the mean.
    int red = 0;
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        red += full.getPixelAt(2 * 450 + dx, 2 * 216 + dy).getRed();
    EXPECT_NEAR(half.getPixelAt(450, 216).getRed(), red / 4.0, 1.0);
}

TEST_F(EditorFixture, NewWindowOpensAtTheScaleTheProcessorKeeps)
{
    editor->setScale(2.0f);
    // Destroying the editor must leave the scale in the processor, so the next window opens at 2 ×
    // 900 = 1800 by 2 × 636 = 1272.
    editor.reset();
    EXPECT_NEAR(processor.editorScale.load(), 2.0f, 1.0e-6f);
    editor = std::make_unique<KeyboardTestEditor>(processor);
    EXPECT_EQ(editor->getWidth(), 1800);
    EXPECT_EQ(editor->getHeight(), 1272);

    // The smallest size is also where the resize limits first put the window.
    editor->setScale(0.75f);
    editor = std::make_unique<KeyboardTestEditor>(processor);
    EXPECT_EQ(editor->getWidth(), 675);
    auto* grip = findChild<ScaleGrip>(*editor);
    ASSERT_NE(grip, nullptr);
    // The grip is 16 × 16 with its lower right corner at the window's corner, so it starts at (675
    // − 16, 477 − 16) = (659, 461).
    EXPECT_EQ(grip->getBounds(), juce::Rectangle<int>(675 - 16, 477 - 16, 16, 16)) << "the corner handle sits in the corner";
}

TEST_F(EditorFixture, RestoredStateResizesAnOpenWindow)
{
    TeskPianoProcessor other;
    // Saved state from a second processor carries the scale; restoring it into the open editor's
    // processor must resize the window once messages run: 1.25 × 900 = 1125 and 1.25 × 636 = 795.
    other.editorScale = 1.25f;
    juce::MemoryBlock state;
    other.getStateInformation(state);
    processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    pumpMessages(100);
    EXPECT_EQ(editor->getWidth(), 1125);
    EXPECT_EQ(editor->getHeight(), 795);
}

TEST_F(EditorFixture, AtDesignSizeTheWindowDrawsAsBeforeItCouldResize)
{
    // The stored pictures match only the JUCE 7 font rasteriser, so under other major versions the
    // test is skipped rather than failed.
    if (JUCE_MAJOR_VERSION != 7)
        GTEST_SKIP() << "the pictures were drawn by JUCE 7, whose font rasteriser differs from later ones";

    // Snapshots at 1 and 2 device pixels per unit must equal the stored PNGs pixel for pixel in
    // size and ARGB; any differing pixel fails.
    for (const int pixelsPerUnit : {1, 2})
    {
        const auto name = "window-before-scaling@" + juce::String(pixelsPerUnit) + "x.png";
        const auto before = juce::ImageFileFormat::loadFrom(juce::File(TESK_TEST_FIXTURES).getChildFile(name));
        ASSERT_TRUE(before.isValid()) << name;
        const auto now = editor->createComponentSnapshot(editor->getLocalBounds(), true,
                                                         static_cast<float>(pixelsPerUnit));
        ASSERT_EQ(now.getBounds(), before.getBounds()) << name;

        int differing = 0;
        for (int y = 0; y < now.getHeight(); ++y)
            for (int x = 0; x < now.getWidth(); ++x)
                if (now.getPixelAt(x, y).getARGB() != before.getPixelAt(x, y).getARGB())
                    ++differing;
        EXPECT_EQ(differing, 0) << name;
    }
}

TEST_F(EditorFixture, LettersPlayNotesOnceUntilReleased)
{
    // Repeated presses of a held key stand for auto-repeat; only the first one may start a note,
    // and only the release ends it.
    editor->press(letterA, 'a');
    editor->press(letterA, 'a'); // auto-repeat of a held key
    editor->press(letterA, 'a');
    EXPECT_EQ(drainUiEvents(processor), "noteOn 60");
    editor->release('a');
    EXPECT_EQ(drainUiEvents(processor), "noteOff 60");
}

TEST_F(EditorFixture, ShiftedLetterPlaysLikeTheLowerCaseOne)
{
    // The shifted key's character is 'A' on the physical key 'a'; it must be consumed and play
    // note 60, as the lower-case letter does.
    editor->press(juce::KeyPress('A', juce::ModifierKeys::shiftModifier, 'A'), 'a');
    EXPECT_TRUE(editor->lastPressConsumed);
    editor->release('a');
    EXPECT_EQ(drainUiEvents(processor), "noteOn 60, noteOff 60");
}

TEST_F(EditorFixture, UnusedKeysAreNotConsumed)
{
    // Letters and digits outside the note layout, an upper-case one among them, arrows, a function
    // key and Return must all be passed on to the host and must queue nothing.
    const int unused[] = {'z', 'q', 'x', 'Z', '1', '0', ';', juce::KeyPress::upKey, juce::KeyPress::leftKey,
                          juce::KeyPress::F1Key, juce::KeyPress::returnKey};
    for (const int code : unused)
    {
        editor->press(juce::KeyPress(code), code);
        EXPECT_FALSE(editor->lastPressConsumed) << code;
        editor->release(code);
    }
    EXPECT_EQ(drainUiEvents(processor), "");
}

TEST_F(EditorFixture, ReleasingOneOfTwoKeysStopsOnlyItsNote)
{
    editor->press(letterA, 'a');
    editor->press(juce::KeyPress('s'), 's');
    editor->release('a');
    // 'a' plays 60 and 's' plays 62; releasing 'a' must end only 60 while 62 sounds on until its
    // own release.
    EXPECT_EQ(drainUiEvents(processor), "noteOn 60, noteOn 62, noteOff 60");
    editor->release('s');
    EXPECT_EQ(drainUiEvents(processor), "noteOff 62");
}

TEST_F(EditorFixture, KeysOfTheTablePlayTheirNotes)
{
    // Letter and note pairs spread over both rows of the layout; each press and release must give
    // exactly one on and off pair for that note.
    const std::pair<char, int> keys[] = {{'w', 61}, {'t', 66}, {'h', 69}, {'u', 70}, {'k', 72}, {'o', 73}, {'l', 74}};
    for (const auto& [letter, note] : keys)
    {
        editor->press(juce::KeyPress(letter), letter);
        editor->release(letter);
        const auto n = std::to_string(note);
        EXPECT_EQ(drainUiEvents(processor), "noteOn " + n + ", noteOff " + n) << letter;
    }
}

TEST_F(EditorFixture, SpaceBarHoldsTheSustainPedalOnce)
{
    auto* sustain = processor.apvts.getParameter(ParamIds::sustain);
    GestureCounter gestures(*sustain);
    const juce::KeyPress space(juce::KeyPress::spaceKey);

    editor->press(space, juce::KeyPress::spaceKey);
    EXPECT_TRUE(editor->lastPressConsumed);
    editor->press(space, juce::KeyPress::spaceKey); // auto-repeat, still consumed
    EXPECT_TRUE(editor->lastPressConsumed);
    editor->press(space, juce::KeyPress::spaceKey);
    // Three presses set the pedal parameter once and queue one "sustain down".
    EXPECT_EQ(sustain->getValue(), 1.0f);
    EXPECT_EQ(drainUiEvents(processor), "sustain down");

    editor->release(juce::KeyPress::spaceKey);
    editor->release(juce::KeyPress::spaceKey); // later key changes find the pedal already up
    EXPECT_EQ(drainUiEvents(processor), "sustain up");
    EXPECT_EQ(sustain->getValue(), 0.0f);
    // Two gestures in all, one around the press and one around the release; the repeats and the
    // second release add none.
    EXPECT_EQ(gestures.begins, 2);
    EXPECT_EQ(gestures.ends, 2);
}

TEST_F(EditorFixture, ClosingTheWindowReleasesWhatIsStillHeld)
{
    // The key, the pedal and a mouse press at x = 5, the leftmost white key (note 21), are all
    // held when the window closes.
    editor->press(letterA, 'a');
    editor->press(juce::KeyPress(juce::KeyPress::spaceKey), juce::KeyPress::spaceKey);
    auto* keyboard = findChild<PianoKeyboard>(*editor);
    keyboard->mouseDown(mouseAt(*keyboard, {5.0f, 50.0f}));
    EXPECT_EQ(drainUiEvents(processor), "noteOn 60, sustain down, noteOn 21");

    editor.reset();
    // Destroying the editor must queue a release for each held note and lift the pedal, in the
    // order shown, and must leave the pedal parameter at 0.
    EXPECT_EQ(drainUiEvents(processor), "noteOff 21, noteOff 60, sustain up");
    EXPECT_EQ(processor.apvts.getParameter(ParamIds::sustain)->getValue(), 0.0f);
}

TEST_F(EditorFixture, OnScreenKeyClickQueuesOneNotePair)
{
    auto* keyboard = findChild<PianoKeyboard>(*editor);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->getBounds(), juce::Rectangle<int>(12, 565, 876, 62));
    // Centre of white key 23, which is C4: 23.5 × 876 / 52 ≈ 395.9 pixels into the keyboard; y =
    // 61 sits near its bottom, below the black keys.
    const float c4 = 23.5f * 876.0f / 52.0f;
    keyboard->mouseDown(mouseAt(*keyboard, {c4, 61.0f}));
    keyboard->mouseUp(mouseAt(*keyboard, {c4, 61.0f}));
    EXPECT_EQ(drainUiEvents(processor), "noteOn 60, noteOff 60");
}

TEST_F(EditorFixture, ChoosingAPresetAppliesItAndFreesTheListLater)
{
    auto* bar = findChild<PresetBarWidget>(*editor);
    // A click at (100, 16) on the bar opens the list as a child of the face that covers the whole
    // face.
    bar->mouseUp(mouseAt(*bar, {100.0f, 16.0f}));
    auto* list = findChild<PresetDropdownOverlay>(*editor);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getBounds(), editor->getFace().getLocalBounds());
    EXPECT_EQ(list->getBounds(), editor->getLocalBounds()) << "the face covers the window at design size";
    // The list area for 10 is 210 × 312 at (345, 47); its bottom is 47 + 312 = 359.
    EXPECT_EQ(TeskPianoEditor::presetListArea(10), juce::Rectangle<int>(345, 47, 210, 312));
    EXPECT_EQ(TeskPianoEditor::presetListArea(10).getBottom(), 359);
    EXPECT_EQ(editor->getFace().getChildren().getLast(), list) << "the list lies on top of every widget";

    // The middle of the seventh row, preset index 6: 47 at the list's top, a 6-pixel margin, then
    // 6.5 rows of 30, giving 248.
    const float hallRow = 47.0f + 6.0f + 6.5f * 30.0f;
    // The SafePointer turns null once the list is deleted, so the test can tell a hidden list from
    // a freed one.
    juce::Component::SafePointer<PresetDropdownOverlay> watch(list);
    list->mouseDown(mouseAt(*list, {400.0f, hallRow}));

    EXPECT_EQ(processor.presetIndex.load(), 6);
    EXPECT_EQ(processor.getProgramName(6), "Hall");
    EXPECT_EQ(bar->getPresetName(), "Hall");
    // Choosing hides the list at once, but its deletion is posted for later; deleting it inside
    // its own mouseDown would leave that call running on a freed object.
    ASSERT_NE(watch.getComponent(), nullptr) << "never destroyed inside its own press";
    EXPECT_FALSE(watch->isVisible());

    pumpMessages();
    EXPECT_EQ(watch.getComponent(), nullptr);
    EXPECT_EQ(findChild<PresetDropdownOverlay>(*editor), nullptr);
}

TEST_F(EditorFixture, SecondBarClickClosesTheListWithoutChoosing)
{
    // Starts from preset 3, so an unchanged index proves the second click closed the list without
    // choosing anything.
    processor.applyPreset(3);
    auto* bar = findChild<PresetBarWidget>(*editor);
    bar->mouseUp(mouseAt(*bar, {100.0f, 16.0f}));
    ASSERT_NE(findChild<PresetDropdownOverlay>(*editor), nullptr);
    bar->mouseUp(mouseAt(*bar, {100.0f, 16.0f}));
    EXPECT_EQ(findChild<PresetDropdownOverlay>(*editor), nullptr);
    EXPECT_EQ(processor.presetIndex.load(), 3);

    // And it opens again afterwards.
    bar->mouseUp(mouseAt(*bar, {100.0f, 16.0f}));
    EXPECT_NE(findChild<PresetDropdownOverlay>(*editor), nullptr);
}

TEST_F(EditorFixture, ClosingTheWindowWhileTheListIsPendingDeletion)
{
    editor->openPresetDropdown();
    auto* list = findChild<PresetDropdownOverlay>(*editor);
    ASSERT_NE(list, nullptr);
    // A press outside the list area closes it and posts its deletion; the editor is then destroyed
    // before that posted call can run.
    list->mouseDown(mouseAt(*list, {10.0f, 600.0f})); // outside the list: only closes
    editor.reset();
    // The posted call must find no editor and do nothing, rather than touch the destroyed one.
    pumpMessages(); // the posted call finds no editor

    editor = std::make_unique<KeyboardTestEditor>(processor);
    EXPECT_EQ(findChild<PresetDropdownOverlay>(*editor), nullptr) << "a new window starts with the list closed";
}

TEST_F(EditorFixture, PresetBarFollowsTheHostWithinOneTimerPeriod)
{
    auto* bar = findChild<PresetBarWidget>(*editor);
    EXPECT_EQ(bar->getPresetName(), processor.getProgramName(0));
    // The bar learns of a program change from the host only on its timer, so 100 ms of message
    // pumping is needed before its name reads "Hall".
    processor.setCurrentProgram(6);
    pumpMessages(100);
    EXPECT_EQ(bar->getPresetName(), "Hall");
}

TEST_F(EditorFixture, WidgetsAreBoundToTheirParameters)
{
    auto* volume = findChild<HeaderVolumeSlider>(*editor);
    ASSERT_NE(volume, nullptr);
    auto* vol = processor.apvts.getParameter(ParamIds::vol);
    // The host side sets -12 dB in normalised form; the slider hears of it only when messages run.
    // The reverse direction, slider to parameter, is synchronous.
    vol->setValueNotifyingHost(vol->convertTo0to1(-12.0f));
    pumpMessages(); // the attachment updates the slider on the message thread
    EXPECT_NEAR(volume->getValue(), -12.0, 0.05);

    volume->setValue(3.0, juce::sendNotificationSync);
    EXPECT_NEAR(processor.apvts.getRawParameterValue(ParamIds::vol)->load(), 3.0f, 0.05f);
}

TEST_F(EditorFixture, RendersBackgroundEmblemAndTitleHeadless)
{
    const auto image = editor->createComponentSnapshot(editor->getLocalBounds());
    ASSERT_EQ(image.getWidth(), 900);
    ASSERT_EQ(image.getHeight(), 636);

    // Spot checks on the snapshot: a bright pixel inside the emblem and a dark pixel on the panel,
    // which must still differ from the plain fill colour, showing the picture is drawn over it.
    const auto emblem = image.getPixelAt(29, 33); // in the drop, left of the letter cut into it
    EXPECT_GT(emblem.getBrightness(), 0.75f);
    const auto panel = image.getPixelAt(300, 360); // plain panel below the dials
    EXPECT_LT(panel.getBrightness(), 0.3f);
    EXPECT_NE(panel, juce::Colour(0xff202226)) << "the background picture is drawn, not the plain fill";
}

} // namespace tesk::test
