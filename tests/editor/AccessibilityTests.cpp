/*
 * Checks what assistive technology sees and can do in the editor. It covers the Tab order, each
 * control's title, role and value, the settings panel's named choices, the preset bar opening its
 * list, the keyboard's 88 keys acting as playable buttons, and arrow keys moving dials and faders.
 * Most tests need the editor shown as a window on screen and are skipped without a display.
 * drainUiEvents returns the note events the editor has sent since the last call, as text such as
 * "noteOn 60".
 */
#include "EditorTestSupport.h"
#include "OnScreenWindow.h"
#include "editor/TeskPianoEditor.h"

#include <gtest/gtest.h>

namespace tesk::test
{
namespace
{

// JUCE hands out accessibility handlers only for components in a window on the screen, so these
// tests open the editor as a window; without a display they are skipped.
struct AccessibilityFixture : ::testing::Test
{
    void SetUp() override
    {
        // Empties the processor's event queue before the editor exists, so later drains report
        // only what the test itself caused.
        drainUiEvents(processor);
        editor = std::make_unique<TeskPianoEditor>(processor);
        if (!showAsWindow(*editor))
            GTEST_SKIP() << "no display";
    }

    TeskPianoProcessor processor;
    std::unique_ptr<TeskPianoEditor> editor;
};

// One row per focusable control: the title and role it must report and, for controls tied to a
// parameter, the id whose text or state it must show.
struct Expected
{
    const char* title;
    juce::AccessibilityRole role;
    const char* parameterId; // whose text is the value; none for the settings cog and the preset bar
};

// In the order Tab visits them.
const Expected controls[]{
    {"Playing settings", juce::AccessibilityRole::button, nullptr},
    {"Preset", juce::AccessibilityRole::comboBox, nullptr},
    {"Tune", juce::AccessibilityRole::slider, "tune"},
    {"Pan", juce::AccessibilityRole::slider, "pan"},
    {"Master Volume", juce::AccessibilityRole::slider, "vol"},
    {"Dynamics / Felt", juce::AccessibilityRole::slider, "dynamics"},
    {"Intimate Character", juce::AccessibilityRole::slider, "character"},
    {"Expression", juce::AccessibilityRole::slider, "expression"},
    {"Ribbon Mic", juce::AccessibilityRole::slider, "ribbon"},
    {"Ribbon Enable", juce::AccessibilityRole::toggleButton, "ribbon_on"},
    {"Close Mic", juce::AccessibilityRole::slider, "close"},
    {"Close Enable", juce::AccessibilityRole::toggleButton, "close_on"},
    {"Ambience Mic", juce::AccessibilityRole::slider, "ambience"},
    {"Ambience Enable", juce::AccessibilityRole::toggleButton, "ambience_on"},
    {"Reverb", juce::AccessibilityRole::slider, "reverb"},
    {"Tightness", juce::AccessibilityRole::slider, "tightness"},
    {"Hammers", juce::AccessibilityRole::slider, "hammers"},
    {"Pedal Resonance", juce::AccessibilityRole::slider, "pedal"},
};

TEST_F(AccessibilityFixture, TabVisitsEveryControlInReadingOrderWithItsTitleRoleAndValue)
{
    processor.applyPreset(7); // "Tape": the close microphone is off
    // The preset bar picks the new name up on the editor's 30 Hz timer, which a loaded machine
    // may run late: wait for it rather than for a fixed time.
    auto* bar = findChild<PresetBarWidget>(*editor);
    // At most 100 rounds of 20 ms, so the test waits up to about two seconds and stops as soon as
    // the bar reports "Tape".
    for (int tries = 0; tries < 100; ++tries)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        const auto* value = bar->getAccessibilityHandler()->getValueInterface();
        if (value != nullptr && value->getCurrentValueAsString() == "Tape")
            break;
    }

    const auto traverser = editor->createKeyboardFocusTraverser();
    const auto visited = traverser->getAllComponents(editor.get());
    // Exactly the 18 table rows, in that order; an extra or missing focusable control fails here.
    ASSERT_EQ(visited.size(), std::size(controls));

    for (size_t i = 0; i < visited.size(); ++i)
    {
        const auto& expected = controls[i];
        auto* handler = visited[i]->getAccessibilityHandler();
        ASSERT_NE(handler, nullptr) << expected.title;
        EXPECT_EQ(handler->getTitle(), expected.title) << i;
        EXPECT_EQ(handler->getRole(), expected.role) << expected.title;

        // The settings cog is a plain button with no value to compare.
        if (expected.role == juce::AccessibilityRole::button)
            continue;
        // The preset bar's value is the current preset's name.
        if (expected.parameterId == nullptr)
        {
            ASSERT_NE(handler->getValueInterface(), nullptr);
            EXPECT_EQ(handler->getValueInterface()->getCurrentValueAsString(), "Tape");
            continue;
        }
        auto* parameter = processor.apvts.getParameter(expected.parameterId);
        if (expected.role == juce::AccessibilityRole::toggleButton)
        {
            // A toggle's checked state must follow its parameter, normalised above 0.5 meaning on;
            // under "Tape", for example, Close Enable must read unchecked.
            EXPECT_EQ(handler->getCurrentState().isChecked(), parameter->getValue() > 0.5f) << expected.title;
            continue;
        }
        ASSERT_NE(handler->getValueInterface(), nullptr) << expected.title;
        // A slider's spoken value must be exactly the parameter's own text, so units and rounding
        // match what the host shows.
        EXPECT_EQ(handler->getValueInterface()->getCurrentValueAsString(), parameter->getCurrentValueAsText())
            << expected.title;
    }

    // Moving forward and back between the first two controls checks that the order works in both
    // directions, not only as a list.
    EXPECT_EQ(traverser->getNextComponent(visited.front()), visited[1]);
    EXPECT_EQ(traverser->getPreviousComponent(visited[1]), visited.front());
}

TEST_F(AccessibilityFixture, ThePlayingSettingsAreChoicesNamedByWhatTheyChoose)
{
    auto* cog = findChild<SettingsButton>(*editor);
    ASSERT_TRUE(cog->getAccessibilityHandler()->getActions().invoke(juce::AccessibilityActionType::press));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50); // a button's press is delivered as a message
    auto* panel = editor->getSettingsPanel();
    ASSERT_NE(panel, nullptr);

    // Each velocity curve is a radio button titled with its display name, and only the linear
    // curve is checked at the start.
    for (const auto& shape : velocityCurves)
    {
        auto* handler = panel->curveButton(shape.curve).getAccessibilityHandler();
        ASSERT_NE(handler, nullptr) << shape.displayName;
        EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::radioButton) << shape.displayName;
        EXPECT_EQ(handler->getTitle(), shape.displayName);
        EXPECT_EQ(handler->getCurrentState().isChecked(), shape.curve == VelocityCurve::linear) << shape.displayName;
    }
    auto* slider = panel->fixedVelocitySlider().getAccessibilityHandler();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getTitle(), "Fixed velocity");

    auto* voices = panel->polyphonyButton(128).getAccessibilityHandler();
    ASSERT_NE(voices, nullptr);
    EXPECT_EQ(voices->getTitle(), "128 voices");
    ASSERT_TRUE(voices->getActions().invoke(juce::AccessibilityActionType::press));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // The press reaches the processor's player settings only once the message loop has run.
    EXPECT_EQ(processor.getPlayerSettings().polyphony, 128) << "pressed through assistive technology";
}

TEST_F(AccessibilityFixture, PressingThePresetBarOpensTheList)
{
    auto* bar = findChild<PresetBarWidget>(*editor);
    ASSERT_TRUE(bar->getAccessibilityHandler()->getActions().invoke(juce::AccessibilityActionType::press));
    // The overlay is found straight after the press without running the message loop, so opening
    // the list happens at once.
    EXPECT_NE(findChild<PresetDropdownOverlay>(*editor), nullptr);
}

TEST_F(AccessibilityFixture, EveryKeyIsAButtonNamedByItsNoteThatPlaysIt)
{
    auto* keyboard = findChild<PianoKeyboard>(*editor);
    auto* handler = keyboard->getAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    const auto keys = handler->getChildren();
    // 88 keys from A0 to C8. A key's index is its MIDI note minus 21, so note 60 sits at index 39
    // and is titled "C4".
    ASSERT_EQ(keys.size(), 88u);
    EXPECT_EQ(keys.front()->getTitle(), "A0");
    EXPECT_EQ(keys[1]->getTitle(), "A#0");
    EXPECT_EQ(keys.back()->getTitle(), "C8");
    auto* middleC = keys[60 - 21];
    EXPECT_EQ(middleC->getTitle(), "C4");
    for (const auto* key : keys)
        EXPECT_EQ(key->getRole(), juce::AccessibilityRole::button) << key->getTitle();

    ASSERT_TRUE(middleC->getActions().invoke(juce::AccessibilityActionType::press));
    // The note starts at once, and the release comes only after the brief press time has passed on
    // the message loop.
    EXPECT_EQ(drainUiEvents(processor), "noteOn 60");
    juce::MessageManager::getInstance()->runDispatchLoopUntil(PianoKeyboard::briefPressMs + 200);
    EXPECT_EQ(drainUiEvents(processor), "noteOff 60");

    // A window closed during the press lets go of the note.
    ASSERT_TRUE(middleC->getActions().invoke(juce::AccessibilityActionType::press));
    editor.reset();
    // Closing the editor while the key is held releases the note at once, and the empty drain
    // afterwards shows that no second release follows.
    EXPECT_EQ(drainUiEvents(processor), "noteOn 60, noteOff 60");
    juce::MessageManager::getInstance()->runDispatchLoopUntil(PianoKeyboard::briefPressMs + 200);
    EXPECT_EQ(drainUiEvents(processor), "");
}

// Calls keyPressed directly, so this test needs no window and runs without a display.
TEST(KeyboardControl, ArrowKeysMoveAFocusedDialOrFaderByAHundredthOfItsTravel)
{
    TeskPianoProcessor processor;
    auto editor = std::make_unique<TeskPianoEditor>(processor);
    const struct
    {
        juce::Slider* control;
        const char* parameterId;
    } cases[]{{findChild<BigMacroDial>(*editor), "character"},
              {findChild<MicChannelFader>(*editor), "ribbon"},
              {findChild<HeaderVolumeSlider>(*editor), "vol"}};
    for (const auto& [control, id] : cases)
    {
        ASSERT_NE(control, nullptr) << id;
        auto* parameter = processor.apvts.getParameter(id);
        const float start = parameter->getValue();
        EXPECT_TRUE(control->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
        EXPECT_TRUE(control->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
        // Up and right each add a hundredth of the normalised range, 0.01, so two presses give
        // start + 0.02 and down then leaves start + 0.01. The 0.004 tolerance allows for each
        // control's own step rounding.
        EXPECT_NEAR(parameter->getValue(), start + 0.02f, 0.004f) << id;
        EXPECT_TRUE(control->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
        EXPECT_NEAR(parameter->getValue(), start + 0.01f, 0.004f) << id;
        // Returning false for a letter lets the key press pass up to the window, where letters
        // play notes.
        EXPECT_FALSE(control->keyPressed(juce::KeyPress('a'))) << "letters still reach the window to play notes";
    }
}

} // namespace
} // namespace tesk::test
