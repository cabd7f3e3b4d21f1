/*
 * Builds a fixed-size panel that asks for a preset name: a title, a name field, a line for
 * refusals and Save and Cancel buttons. save hands the field's text to onSave and shows a
 * non-empty answer in the message line, which the next edit clears; cancel calls onCancel. Return
 * in the field and the Save button both lead to save, Escape and Cancel to cancel. The panel
 * consumes every key except Tab, so typing never reaches the window behind it.
 */
#include "editor/PresetNamePrompt.h"

#include "core/UserPresetLibrary.h"
#include "editor/EditorFonts.h"
#include "editor/Palette.h"
#include "editor/WidgetStyle.h"

namespace tesk
{
namespace
{
const juce::Colour fieldFill{0xff111215};
constexpr int margin = 12;
} // namespace

PresetNamePrompt::PresetNamePrompt(const juce::String& suggestedName,
                                   std::function<juce::String(const juce::String&)> saveCallback,
                                   std::function<void()> cancelCallback)
    : onSave(std::move(saveCallback)), onCancel(std::move(cancelCallback))
{
    setTitle("Save preset as");
    // Tab moves focus among the panel's own children instead of leaving the panel.
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);

    title.setText("Save preset as", juce::dontSendNotification);
    title.setFont(makeFont(14.0f, FontStyles::bold));
    title.setColour(juce::Label::textColourId, Palette::textBright);
    addAndMakeVisible(title);

    nameField.setTitle("Preset name");
    nameField.setFont(makeFont(14.0f));
    // The field refuses input beyond the library's longest allowed name.
    nameField.setInputRestrictions(UserPresetLibrary::longestName);
    // Set without notification, so onTextChange does not run for the suggestion.
    nameField.setText(suggestedName, false);
    nameField.setColour(juce::TextEditor::backgroundColourId, fieldFill);
    nameField.setColour(juce::TextEditor::textColourId, Palette::textBright);
    nameField.setColour(juce::TextEditor::outlineColourId, Palette::textDim.withAlpha(0.4f));
    nameField.setColour(juce::TextEditor::focusedOutlineColourId, Palette::accent);
    nameField.setColour(juce::CaretComponent::caretColourId, Palette::accent);
    nameField.onReturnKey = [this] { save(); };
    nameField.onEscapeKey = [this] { cancel(); };
    // Any edit clears a refusal shown earlier.
    nameField.onTextChange = [this] { message.setText({}, juce::dontSendNotification); };
    addAndMakeVisible(nameField);

    message.setFont(makeFont(12.0f));
    message.setColour(juce::Label::textColourId, Palette::accentLight);
    message.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(message);

    for (auto* button : {&saveButton, &cancelButton})
    {
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xff2b2e35));
        button->setColour(juce::TextButton::textColourOffId, Palette::textBright);
        addAndMakeVisible(*button);
    }
    // Set after the loop, so the Save label overrides the colour the loop gave both buttons.
    saveButton.setColour(juce::TextButton::textColourOffId, Palette::accentLight);
    saveButton.onClick = [this] { save(); };
    cancelButton.onClick = [this] { cancel(); };

    setSize(width, height);
}

void PresetNamePrompt::save()
{
    // A copy: a successful save may close and destroy this panel.
    const auto callback = onSave;
    // With no callback, Save does nothing and the message stays as it was.
    if (!callback)
        return;
    const auto problem = callback(nameField.getText());
    // An empty answer means the name was saved; nothing is shown, and the panel may already be
    // closing.
    if (problem.isNotEmpty())
        message.setText(problem, juce::dontSendNotification);
}

void PresetNamePrompt::cancel()
{
    // Copied like onSave in save, so the callback outlives a panel it destroys.
    if (const auto callback = onCancel)
        callback();
}

void PresetNamePrompt::focusName()
{
    // Focus can only go to a component on screen, so this must run after the panel has been added
    // and shown.
    if (isShowing())
    {
        nameField.grabKeyboardFocus();
        nameField.selectAll();
    }
}

bool PresetNamePrompt::keyPressed(const juce::KeyPress& key)
{
    // Keys the name field leaves alone must not reach the window, where letters play notes.
    if (key == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }
    // Every other key returns true and is consumed.
    return key.getKeyCode() != juce::KeyPress::tabKey; // Tab still moves the focus

}

void PresetNamePrompt::paint(juce::Graphics& g)
{
    WidgetStyle::drawPanel(g, getLocalBounds().toFloat());
}

void PresetNamePrompt::resized()
{
    // Within the 276 by 104 inner area: title 20, a 4 gap, field 26, message 24, leaving 30, of
    // which the buttons take the bottom 26.
    auto area = getLocalBounds().reduced(margin);
    title.setBounds(area.removeFromTop(20));
    area.removeFromTop(4);
    nameField.setBounds(area.removeFromTop(26));
    message.setBounds(area.removeFromTop(24));
    auto buttons = area.removeFromBottom(26);
    // Save sits at the right edge, Cancel 8 pixels to its left, each 80 wide.
    saveButton.setBounds(buttons.removeFromRight(80));
    buttons.removeFromRight(8);
    cancelButton.setBounds(buttons.removeFromRight(80));
}

} // namespace tesk
