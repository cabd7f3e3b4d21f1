/*
 * Drives the player settings panel of a real editor built on a real processor. Each test opens the
 * panel by clicking the cog found anywhere under the editor, acts on the panel's controls or on
 * the processor, and pumps the message loop so that queued updates land. It then checks both
 * sides. The panel is reached through the editor's getSettingsPanel, so a closed panel reads as
 * null or hidden.
 */
#include "EditorTestSupport.h"
#include "editor/TeskPianoEditor.h"

#include <gtest/gtest.h>

namespace tesk::test
{
namespace
{

// Runs the message loop for a fixed time so that queued callbacks and timers fire; 80 ms is the
// default these tests count on, including for the last-note readout that the window's timer
// refreshes.
void pumpMessages(int milliseconds = 80)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

struct SettingsPanelFixture : ::testing::Test
{
    // The processor is declared before the editor, so it is built first, handed to the editor, and
    // destroyed after it.
    SettingsPanelFixture() : editor(std::make_unique<TeskPianoEditor>(processor)) {}

    // Pumps after the click because the panel may only appear once the click's callbacks run; a
    // missing cog fails through EXPECT_NE yet still returns whatever panel the editor holds,
    // possibly null.
    PlayerSettingsPanel* open()
    {
        auto* cog = findChild<SettingsButton>(*editor);
        EXPECT_NE(cog, nullptr);
        if (cog != nullptr)
            cog->triggerClick();
        pumpMessages();
        return editor->getSettingsPanel();
    }

    // A panel that exists but is hidden counts as closed, so the closing tests hold whether the
    // editor hides the panel or deletes it.
    bool isOpen() { return editor->getSettingsPanel() != nullptr && editor->getSettingsPanel()->isVisible(); }

    TeskPianoProcessor processor;
    std::unique_ptr<TeskPianoEditor> editor;
};

TEST_F(SettingsPanelFixture, ChoicesReachTheProcessorAndTheEngine)
{
    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->curveButton(VelocityCurve::linear).getToggleState()) << "a new instance plays linear";
    EXPECT_TRUE(panel->polyphonyButton(defaultPolyphony).getToggleState());
    EXPECT_FALSE(panel->fixedVelocitySlider().isEnabled()) << "only the fixed curve uses it";

    // After pumping, the curve must have reached the processor's player settings and the polyphony
    // the engine itself, not just the buttons.
    panel->curveButton(VelocityCurve::heavy).triggerClick();
    panel->polyphonyButton(192).triggerClick();
    pumpMessages();
    EXPECT_EQ(processor.getPlayerSettings().velocityCurve, VelocityCurve::heavy);
    EXPECT_EQ(processor.engine.polyphony(), 192);
    EXPECT_FALSE(panel->curveButton(VelocityCurve::linear).getToggleState()) << "one curve at a time";

    panel->curveButton(VelocityCurve::fixed).triggerClick();
    pumpMessages();
    ASSERT_TRUE(panel->fixedVelocitySlider().isEnabled());
    // A synchronous notification runs the slider's listener inside setValue, which is why the
    // values are read without pumping.
    panel->fixedVelocitySlider().setValue(80.0, juce::sendNotificationSync);
    EXPECT_EQ(processor.getPlayerSettings().fixedVelocity, 80);
    EXPECT_EQ(processor.getPlayerSettings().velocityCurve, VelocityCurve::fixed);
}

TEST_F(SettingsPanelFixture, ShowsTheLastNoteAsPlayedAndAsStruck)
{
    // With the fixed curve at 50, a note played at 101 must read as struck at 50.
    processor.setPlayerSettings({VelocityCurve::fixed, 50, defaultPolyphony});
    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->lastNoteText(), "Play a note");

    RecordingEngine engine;
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(101)), 0);
    processor.processBlockWith(engine, buffer, midi);
    pumpMessages(); // the window's timer
    EXPECT_EQ(panel->lastNoteText(), juce::String::fromUTF8("Last note 101 \u2192 50"));
}

TEST_F(SettingsPanelFixture, ClosesOnEscapeOnAClickBesideItAndForThePresetList)
{
    ASSERT_NE(open(), nullptr);
    // Escape goes to the editor rather than the panel, and keyPressed must report it as handled.
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    pumpMessages();
    EXPECT_FALSE(isOpen());

    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    // The press reaches the panel component at a point beyond its drawn area, which must count as
    // beside it and close it.
    panel->mouseDown(mouseAt(*panel, {800.0f, 500.0f}));
    pumpMessages();
    EXPECT_FALSE(isOpen());

    ASSERT_NE(open(), nullptr);
    // Opening the preset list closes the settings panel, so the two are never shown together.
    editor->openPresetDropdown();
    pumpMessages();
    EXPECT_FALSE(isOpen());
    EXPECT_NE(findChild<PresetDropdownOverlay>(*editor), nullptr);

    // A click inside the panel keeps it open.
    panel = open();
    ASSERT_NE(panel, nullptr);
    panel->mouseDown(mouseAt(*panel, PlayerSettingsPanel::panelArea().getCentre().toFloat()));
    pumpMessages();
    EXPECT_TRUE(isOpen());
}

TEST_F(SettingsPanelFixture, FollowsAProjectLoadedWhileItIsOpen)
{
    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    // Settings changed on the processor while the panel is open, as a project load would do, must
    // refresh the panel's toggles too.
    processor.setPlayerSettings({VelocityCurve::veryLight, 100, mostVoices});
    pumpMessages();
    EXPECT_TRUE(panel->curveButton(VelocityCurve::veryLight).getToggleState());
    EXPECT_TRUE(panel->polyphonyButton(mostVoices).getToggleState());
}

} // namespace
} // namespace tesk::test
