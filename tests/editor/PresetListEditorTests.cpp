/*
 * Tests the preset list as the editor shows it, against a temporary user preset folder shared by
 * two processors. The fixture's second processor saves two user presets, and an unreadable file is
 * written before the editor is built, so the list opens with entries it did not make itself. Rows
 * are chosen by turning a row index into a click point, which depends on the list's margin, row
 * height and scroll position. Each test then checks the preset bar's name, the processor's program
 * and the files in the folder.
 */
#include "EditorTestSupport.h"
#include "editor/TeskPianoEditor.h"
#include "support/ScopedTempFolder.h"

#include <gtest/gtest.h>

namespace tesk::test
{
namespace
{

void pumpMessages(int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

struct PresetListFixture : ::testing::Test
{
    PresetListFixture()
    {
        // Both processors point at the same folder, so what one saves the other lists.
        processor.setUserPresetFolder(folder.get());
        // What other instances saved before this window opened.
        other.setUserPresetFolder(folder.get());
        // A user preset keeps the factory preset applied before it was saved; Attic is saved over
        // preset 7, which the delete test later expects as its program.
        other.applyPreset(8);
        EXPECT_EQ(other.saveUserPreset("bells"), "");
        other.applyPreset(7);
        EXPECT_EQ(other.saveUserPreset("Attic"), "");
        (folder / "broken.tpreset").replaceWithText("<TeskPianoPreset version=\"1\"");
        // The editor is built last so that its list sees all three files from the start.
        editor = std::make_unique<TeskPianoEditor>(processor);
    }

    // Returns null if no overlay appeared; tests that ignore the result rely on choose to check
    // for it.
    PresetDropdownOverlay* openList()
    {
        editor->openPresetDropdown();
        return findChild<PresetDropdownOverlay>(*editor);
    }

    // Clicks a row of the open list, by its position in the list.
    void choose(int row)
    {
        auto* list = findChild<PresetDropdownOverlay>(*editor);
        ASSERT_NE(list, nullptr);
        // Only the top and horizontal centre of this 100-item area are used to aim the click.
        const auto area = TeskPianoEditor::presetListArea(100);
        // The list's top plus its margin, plus the row's place among the shown rows, plus half a
        // row to land mid-row; row 11 with the first shown row at 0 lands 11.5 row heights below
        // top plus margin.
        const float y = static_cast<float>(area.getY() + PresetDropdownOverlay::listMargin)
                        + (static_cast<float>(row - list->getFirstShownRow()) + 0.5f)
                              * static_cast<float>(PresetDropdownOverlay::rowHeight);
        list->mouseDown(mouseAt(*list, {static_cast<float>(area.getCentreX()), y}));
        pumpMessages();
    }

    ScopedTempFolder folder;
    TeskPianoProcessor other;
    TeskPianoProcessor processor;
    std::unique_ptr<TeskPianoEditor> editor;
};

// Collects the overlay's item texts in display order for whole-list comparison.
juce::StringArray itemsOf(PresetDropdownOverlay& list)
{
    juce::StringArray items;
    for (int i = 0; i < list.getNumItems(); ++i)
        items.add(list.getItem(i));
    return items;
}

TEST_F(PresetListFixture, ListsFactoryPresetsThenSaveAsThenUserPresetsAlphabetically)
{
    auto* list = openList();
    ASSERT_NE(list, nullptr);
    // Factory presets keep their fixed order, then comes the save entry, then the user presets by
    // name, with the unreadable file carrying its mark.
    auto expected = juce::StringArray({"Original", "Dark", "Bright", "Upright", "Cinema", "Intimate", "Hall", "Tape",
                                       "Ambient", "Dry"});
    expected.add(juce::String::fromUTF8("Save As\xe2\x80\xa6"));
    expected.addArray(juce::StringArray({"Attic", "bells", "broken (unreadable)"}));
    EXPECT_EQ(itemsOf(*list), expected);
    // Only the ten factory presets count as host programs; user presets and menu entries do not.
    EXPECT_EQ(processor.getNumPrograms(), 10);
}

TEST_F(PresetListFixture, ChoosingAUserPresetLoadsItAndOffersDelete)
{
    openList();
    // Row 11 is the first user preset, after ten factory rows and the save row at 10.
    choose(11); // Attic
    EXPECT_EQ(findChild<PresetBarWidget>(*editor)->getPresetName(), "Attic");
    EXPECT_EQ(processor.getCurrentProgram(), 7) << "the voicing it was saved with";
    EXPECT_LT(processor.apvts.getRawParameterValue("close_on")->load(), 0.5f) << "Attic keeps the close microphone off";

    auto* list = openList();
    ASSERT_NE(list, nullptr);
    // With a user preset loaded, the list gains a delete entry at row 14, after the user rows 11
    // to 13.
    EXPECT_EQ(itemsOf(*list)[14], juce::String::fromUTF8("Delete \xe2\x80\x9c" "Attic\xe2\x80\x9d"));
    choose(14);
    EXPECT_FALSE((folder / "Attic.tpreset").exists());
    // After the delete, the bar shows Tape, the name of factory preset 7 that Attic was saved
    // over.
    EXPECT_EQ(findChild<PresetBarWidget>(*editor)->getPresetName(), "Tape");
}

TEST_F(PresetListFixture, ChoosingAnUnreadablePresetChangesNothing)
{
    // Program 2 is Bright, the name the bar must keep after the failed load.
    processor.applyPreset(2);
    openList();
    choose(13); // broken
    EXPECT_EQ(processor.getCurrentProgram(), 2);
    EXPECT_EQ(findChild<PresetBarWidget>(*editor)->getPresetName(), "Bright");
}

TEST_F(PresetListFixture, SaveAsAsksForANameInTheWindowAndRefusesBadOnes)
{
    openList();
    choose(10); // Save As…
    auto* prompt = editor->getNamePrompt();
    ASSERT_NE(prompt, nullptr);
    // The prompt lives on the editor's face, not in a separate window.
    EXPECT_EQ(prompt->getParentComponent(), &editor->getFace());

    // A name with a slash is refused with a message and the prompt stays open.
    prompt->getNameField().setText("my/preset");
    prompt->save();
    EXPECT_TRUE(prompt->getMessage().contains("cannot contain")) << prompt->getMessage();

    // An existing name takes a second press.
    prompt->getNameField().setText("bells");
    prompt->save();
    EXPECT_TRUE(prompt->getMessage().contains("press Save again")) << prompt->getMessage();
    // The second press overwrites bells, after which the prompt closes and the bar shows the name.
    prompt->save();
    pumpMessages();
    EXPECT_EQ(editor->getNamePrompt(), nullptr);
    EXPECT_EQ(findChild<PresetBarWidget>(*editor)->getPresetName(), "bells");

    openList();
    choose(10);
    editor->getNamePrompt()->getNameField().setText("Evening");
    editor->getNamePrompt()->save();
    pumpMessages();
    // A new name becomes a file of that name with the .tpreset extension in the user folder.
    EXPECT_TRUE((folder / "Evening.tpreset").existsAsFile());
    EXPECT_EQ(findChild<PresetBarWidget>(*editor)->getPresetName(), "Evening");
}

TEST_F(PresetListFixture, ALongListScrollsInsideTheWindow)
{
    // Twenty more user presets make the list longer than the window can show.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(processor.saveUserPreset("Take " + juce::String(i)), "");
    auto* list = openList();
    ASSERT_NE(list, nullptr);
    const auto area = TeskPianoEditor::presetListArea(list->getNumItems());
    // The list area must end within 636, the window height these tests assume.
    EXPECT_LE(area.getBottom(), 636);
    EXPECT_GT(list->getFirstShownRow(), 0) << "scrolled so the current preset shows";

    // From the top, a wheel move with negative deltaY must advance the first shown row.
    list->scrollTo(0);
    list->mouseWheelMove(mouseAt(*list, area.getCentre().toFloat()), juce::MouseWheelDetails{0.0f, -1.0f, false, false, false});
    EXPECT_GT(list->getFirstShownRow(), 0);
}

} // namespace
} // namespace tesk::test
