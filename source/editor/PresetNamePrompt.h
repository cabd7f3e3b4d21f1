#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tesk
{

// The panel that asks for a user preset's name, drawn inside the window (hosts handle native
// dialogs from plug-ins badly). Save, or Return, hands the name to onSave, which answers with why
// it cannot be used, or with nothing when it was saved; Cancel, or Escape, calls onCancel.
class PresetNamePrompt : public juce::Component
{
public:
    static constexpr int width = 300;
    static constexpr int height = 128;

    PresetNamePrompt(const juce::String& suggestedName, std::function<juce::String(const juce::String&)> onSave,
                     std::function<void()> onCancel);

    // Asks for the name to be saved; shows the answer when the name was refused.
    void save();
    void cancel();

    // Puts the caret in the name field, once the panel is on screen.
    void focusName();

    juce::TextEditor& getNameField() { return nameField; }
    juce::String getMessage() const { return message.getText(); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    juce::Label title;
    juce::TextEditor nameField;
    juce::Label message;
    juce::TextButton saveButton{"Save"};
    juce::TextButton cancelButton{"Cancel"};
    std::function<juce::String(const juce::String&)> onSave;
    std::function<void()> onCancel;
};

} // namespace tesk
