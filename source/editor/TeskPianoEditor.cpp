#include "editor/TeskPianoEditor.h"

#include "core/TeskPianoProcessor.h"
#include "editor/ComputerKeyboardMap.h"
#include "editor/EditorLayout.h"

#include <cmath>

namespace tesk
{
namespace
{
using juce::Rectangle;

constexpr int presetListGap = 4; // between the bar and the list below it
// Below this difference two scales draw the same window.
constexpr float scaleTolerance = 1.0e-4f;

int scaled(int designLength, float scale)
{
    return juce::roundToInt(static_cast<float>(designLength) * scale);
}
} // namespace

TeskPianoEditor::TeskPianoEditor(TeskPianoProcessor& p)
    : juce::AudioProcessorEditor(p), processorRef(p), keyboard(p.engine)
{
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    setTitle("Tesk Piano");
    addAndMakeVisible(face);
    addWidgets();

    // Read before the limits below, whose first resize would store the smallest scale.
    const float savedScale = processorRef.editorScale.load(std::memory_order_relaxed);
    using namespace EditorLayout;
    setResizable(true, false);
    setResizeLimits(scaled(windowWidth, EditorScale::smallest), scaled(windowHeight, EditorScale::smallest),
                    scaled(windowWidth, EditorScale::largest), scaled(windowHeight, EditorScale::largest));
    getConstrainer()->setFixedAspectRatio(static_cast<double>(windowWidth) / windowHeight);
    scaleGrip = std::make_unique<ScaleGrip>(*this, *getConstrainer());
    addAndMakeVisible(*scaleGrip);

    setScale(savedScale);
    resized(); // also when the saved size is the one the limits gave, which resizes nothing
    startTimerHz(refreshHz);
}

TeskPianoEditor::~TeskPianoEditor()
{
    stopTimer();
    releaseEverythingHeld();
}

void TeskPianoEditor::releaseEverythingHeld()
{
    // A window closed while a key, the mouse or the space bar is still down never sees the release;
    // without this the note would hang and the pedal stay down after the window is gone.
    keyboard.releaseAllNotes();
    for (const int note : heldKeyNotes)
        processorRef.pushNoteOff(note);
    heldKeyNotes.clear();
    if (spaceHeld)
    {
        spaceHeld = false;
        processorRef.setSustainFromUi(false);
    }
}

void TeskPianoEditor::addWidgets()
{
    face.addAndMakeVisible(settingsButton);
    settingsButton.setBounds(EditorLayout::settingsButton);
    settingsButton.onClick = [this] { openSettingsPanel(); };

    face.addAndMakeVisible(presetBar);
    presetBar.setBounds(EditorLayout::presetBar);
    presetBar.setPresetName(currentPresetName());
    presetBar.onClick = [this] { openPresetDropdown(); };

    namespace Id = ParamIds;
    using namespace EditorLayout;
    attach(tuneKnob, Id::tune, headerControls[0], headerAttachments[0]);
    attach(panKnob, Id::pan, headerControls[1], headerAttachments[1]);
    attach(volumeSlider, Id::vol, headerControls[2], headerAttachments[2]);

    attach(dynamicsDial, Id::dynamics, macroDials[0], macroAttachments[0]);
    attach(characterDial, Id::character, macroDials[1], macroAttachments[1]);
    attach(expressionDial, Id::expression, macroDials[2], macroAttachments[2]);

    attach(ribbonFader, Id::ribbon, micFaders[0], micFaderAttachments[0]);
    attach(closeFader, Id::close, micFaders[1], micFaderAttachments[1]);
    attach(ambienceFader, Id::ambience, micFaders[2], micFaderAttachments[2]);
    attach(ribbonSwitch, Id::ribbonOn, micSwitches[0], micSwitchAttachments[0]);
    attach(closeSwitch, Id::closeOn, micSwitches[1], micSwitchAttachments[1]);
    attach(ambienceSwitch, Id::ambienceOn, micSwitches[2], micSwitchAttachments[2]);

    attach(reverbKnob, Id::reverb, lowerKnobs[0], lowerAttachments[0]);
    attach(tightnessKnob, Id::tightness, lowerKnobs[1], lowerAttachments[1]);
    attach(hammersKnob, Id::hammers, lowerKnobs[2], lowerAttachments[2]);
    attach(pedalKnob, Id::pedal, lowerKnobs[3], lowerAttachments[3]);

    face.addAndMakeVisible(keyboard);
    keyboard.setBounds(EditorLayout::keyboard);
    keyboard.onNoteOn = [this](int note, float velocity) { processorRef.pushNoteOn(note, velocity); };
    keyboard.onNoteOff = [this](int note) { processorRef.pushNoteOff(note); };

    // Tab walks the controls in reading order: the header, the three dials, each microphone's fader
    // and then its switch, the lower knobs. A mouse click leaves the focus where it was, so
    // the computer keyboard keeps playing notes after a control is dragged.
    juce::Component* const readingOrder[]{
        &settingsButton, &presetBar, &tuneKnob,    &panKnob,     &volumeSlider,  &dynamicsDial,   &characterDial,
        &expressionDial, &ribbonFader, &ribbonSwitch, &closeFader,  &closeSwitch,   &ambienceFader,
        &ambienceSwitch, &reverbKnob,  &tightnessKnob, &hammersKnob, &pedalKnob};
    int order = 0;
    for (auto* control : readingOrder)
    {
        control->setWantsKeyboardFocus(true);
        control->setMouseClickGrabsKeyboardFocus(false);
        control->setExplicitFocusOrder(++order);
    }
}

void TeskPianoEditor::attach(juce::Slider& slider, const char* parameterId, Rectangle<int> bounds,
                             std::unique_ptr<SliderAttachment>& attachment)
{
    face.addAndMakeVisible(slider);
    slider.setBounds(bounds);
    slider.setTitle(parameterName(parameterId));
    attachment = std::make_unique<SliderAttachment>(processorRef.apvts, parameterId, slider);
}

void TeskPianoEditor::attach(juce::Button& button, const char* parameterId, Rectangle<int> bounds,
                             std::unique_ptr<ButtonAttachment>& attachment)
{
    face.addAndMakeVisible(button);
    button.setBounds(bounds);
    button.setTitle(parameterName(parameterId));
    attachment = std::make_unique<ButtonAttachment>(processorRef.apvts, parameterId, button);
}

juce::String TeskPianoEditor::parameterName(const char* parameterId) const
{
    constexpr int longestName = 64;
    auto* parameter = processorRef.apvts.getParameter(parameterId);
    return parameter != nullptr ? parameter->getName(longestName) : juce::String(parameterId);
}

juce::String TeskPianoEditor::currentPresetName() const
{
    return processorRef.getPresetDisplayName();
}

void TeskPianoEditor::paint(juce::Graphics&)
{
    // The face covers the whole window and draws everything.
}

void TeskPianoEditor::resized()
{
    // One transform scales the face and every control on it. The design size keeps no transform
    // at all, so it draws exactly as the fixed-size window did.
    const float scale = getScale();
    face.setTransform(std::abs(scale - EditorScale::standard) < scaleTolerance
                          ? juce::AffineTransform()
                          : juce::AffineTransform::scale(scale));
    if (scaleGrip != nullptr)
        scaleGrip->setBounds(getWidth() - ScaleGrip::size, getHeight() - ScaleGrip::size, ScaleGrip::size,
                             ScaleGrip::size);
    scaleWritten = EditorScale::clamped(scale);
    processorRef.editorScale.store(scaleWritten, std::memory_order_relaxed);
}

float TeskPianoEditor::getScale() const
{
    return static_cast<float>(getWidth()) / static_cast<float>(EditorLayout::windowWidth);
}

void TeskPianoEditor::setScale(float scale)
{
    const float chosen = EditorScale::clamped(scale);
    setSize(scaled(EditorLayout::windowWidth, chosen), scaled(EditorLayout::windowHeight, chosen));
}

void TeskPianoEditor::mouseDown(const juce::MouseEvent&)
{
    grabKeyboardFocus();
}

void TeskPianoEditor::timerCallback()
{
    // Follows preset changes made by the host and the keys the engine reports as sounding.
    presetBar.setPresetName(currentPresetName());
    keyboard.repaint();
    if (settingsPanel != nullptr)
    {
        settingsPanel->showSettings(processorRef.getPlayerSettings()); // a project loaded meanwhile
        settingsPanel->showLastStrike(processorRef.getLastStrike());
    }

    // A state restored while the window is open brings its own scale. Only a value this window did
    // not write counts, so a host that holds the window at some other size is not fought with.
    const float wanted = processorRef.editorScale.load(std::memory_order_relaxed);
    if (std::abs(wanted - scaleWritten) > scaleTolerance)
    {
        scaleWritten = wanted;
        setScale(wanted);
    }
}

bool TeskPianoEditor::isKeyDown(int keyCode) const
{
    return juce::KeyPress::isKeyCurrentlyDown(keyCode);
}

bool TeskPianoEditor::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && settingsPanel != nullptr && settingsPanel->isVisible())
    {
        closeSettingsPanel();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        // Auto-repeats of a held space bar are consumed and do nothing else.
        if (!spaceHeld)
        {
            spaceHeld = true;
            processorRef.setSustainFromUi(true);
        }
        return true;
    }

    const auto note = noteForKeyCode(key.getKeyCode());
    if (!note.has_value() || heldKeyNotes.count(*note) != 0)
        return false; // another key, or the keyboard's auto-repeat of a held letter

    heldKeyNotes.insert(*note);
    processorRef.pushNoteOn(*note, computerKeyVelocity);
    keyboard.repaint();
    return true;
}

bool TeskPianoEditor::keyStateChanged(bool)
{
    if (spaceHeld && !isKeyDown(juce::KeyPress::spaceKey))
    {
        spaceHeld = false;
        processorRef.setSustainFromUi(false);
    }

    for (auto it = heldKeyNotes.begin(); it != heldKeyNotes.end();)
    {
        const int note = *it;
        const bool stillDown = std::any_of(computerKeys.begin(), computerKeys.end(), [&](const ComputerKey& key) {
            return key.note == note && isKeyDown(key.letter);
        });
        if (stillDown)
        {
            ++it;
            continue;
        }
        processorRef.pushNoteOff(note);
        it = heldKeyNotes.erase(it);
        keyboard.repaint();
    }
    return false;
}

Rectangle<int> TeskPianoEditor::presetListArea(int numPresets)
{
    // A long list of user presets is shown as far as the window reaches and scrolls with the wheel.
    const auto& bar = EditorLayout::presetBar;
    const int top = bar.getBottom() + presetListGap;
    const int mostRows = (EditorLayout::windowHeight - top - 2 * presetListGap - 2 * PresetDropdownOverlay::listMargin)
                         / PresetDropdownOverlay::rowHeight;
    return {bar.getX(), top, bar.getWidth(), PresetDropdownOverlay::listHeightFor(juce::jmin(numPresets, mostRows))};
}

std::vector<TeskPianoEditor::PresetListEntry> TeskPianoEditor::presetListEntries() const
{
    std::vector<PresetListEntry> entries;
    const auto& factory = TeskPianoProcessor::factoryPresets();
    for (size_t i = 0; i < factory.size(); ++i)
        entries.push_back({PresetListEntry::Kind::factory, factory[i].name, {}, static_cast<int>(i)});

    entries.push_back({PresetListEntry::Kind::saveAs, juce::String::fromUTF8("Save As\u2026"), {}, -1});

    // Read afresh every time the list opens, so presets saved by other instances show up.
    for (const auto& preset : processorRef.userPresets().entries())
    {
        const bool readable = processorRef.isReadableUserPreset(preset.file);
        entries.push_back({readable ? PresetListEntry::Kind::user : PresetListEntry::Kind::unreadable,
                           readable ? preset.name : preset.name + " (unreadable)", preset.file, -1});
    }

    const auto current = processorRef.currentUserPresetName();
    if (current.isNotEmpty())
        entries.push_back({PresetListEntry::Kind::remove,
                           juce::String::fromUTF8("Delete \u201c") + current + juce::String::fromUTF8("\u201d"),
                           {}, -1});
    return entries;
}

int TeskPianoEditor::currentPresetRow(const std::vector<PresetListEntry>& entries) const
{
    const auto current = processorRef.currentUserPresetName();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        if (current.isEmpty() ? entry.kind == PresetListEntry::Kind::factory
                                    && entry.factoryIndex == processorRef.presetIndex.load(std::memory_order_relaxed)
                              : entry.kind == PresetListEntry::Kind::user && entry.text == current)
            return static_cast<int>(i);
    }
    return -1;
}

void TeskPianoEditor::choosePresetListEntry(const PresetListEntry& entry)
{
    using Kind = PresetListEntry::Kind;
    switch (entry.kind)
    {
    case Kind::factory:
        processorRef.applyPreset(entry.factoryIndex);
        break;
    case Kind::saveAs:
        // Opened once the list has gone, so the list's own close does not take the new panel along.
        juce::MessageManager::callAsync([safeThis = juce::Component::SafePointer<TeskPianoEditor>(this)] {
            if (auto* editor = safeThis.getComponent())
                editor->openNamePrompt();
        });
        break;
    case Kind::user:
        processorRef.loadUserPreset(entry.file);
        break;
    case Kind::unreadable:
        break; // a damaged or foreign file changes nothing
    case Kind::remove:
        processorRef.deleteUserPreset(processorRef.currentUserPresetName());
        break;
    }
    presetBar.setPresetName(currentPresetName());
}

void TeskPianoEditor::openSettingsPanel()
{
    if (settingsPanel != nullptr && settingsPanel->isVisible())
    {
        closeSettingsPanel();
        return;
    }
    presetDropdown.reset();
    closeNamePrompt();

    juce::Component::SafePointer<TeskPianoEditor> safeThis(this);
    auto onChange = [safeThis](const PlayerSettings::Values& values) {
        if (auto* editor = safeThis.getComponent())
            editor->processorRef.setPlayerSettings(values);
    };
    // Called from inside the panel's own handlers: hide it now, free it on a later turn.
    auto onClose = [safeThis] {
        if (auto* editor = safeThis.getComponent())
            editor->closeSettingsPanel();
    };
    settingsPanel = std::make_unique<PlayerSettingsPanel>(processorRef.getPlayerSettings(), std::move(onChange),
                                                          std::move(onClose));
    settingsPanel->showLastStrike(processorRef.getLastStrike());
    settingsPanel->setBounds(face.getLocalBounds());
    face.addAndMakeVisible(*settingsPanel);
    settingsPanel->toFront(false);
    settingsButton.setToggleState(true, juce::dontSendNotification);
}

void TeskPianoEditor::closeSettingsPanel()
{
    settingsButton.setToggleState(false, juce::dontSendNotification);
    if (settingsPanel == nullptr)
        return;
    settingsPanel->setVisible(false);
    juce::MessageManager::callAsync([safeThis = juce::Component::SafePointer<TeskPianoEditor>(this)] {
        if (auto* editor = safeThis.getComponent(); editor != nullptr && editor->settingsPanel != nullptr
                                                     && !editor->settingsPanel->isVisible())
            editor->settingsPanel.reset();
    });
}

void TeskPianoEditor::openPresetDropdown()
{
    if (presetDropdown != nullptr)
    {
        presetDropdown.reset();
        return;
    }
    closeNamePrompt();
    closeSettingsPanel();

    const auto entries = presetListEntries();
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add(entry.text);

    juce::Component::SafePointer<TeskPianoEditor> safeThis(this);
    auto onSelect = [safeThis, entries](int index) {
        if (auto* editor = safeThis.getComponent(); editor != nullptr && index < static_cast<int>(entries.size()))
            editor->choosePresetListEntry(entries[static_cast<size_t>(index)]);
    };
    // Called from inside the overlay's own mouse handler: hide it now, free it on a later turn of
    // the message loop.
    auto onClose = [safeThis] {
        auto* editor = safeThis.getComponent();
        if (editor == nullptr)
            return;
        if (editor->presetDropdown != nullptr)
            editor->presetDropdown->setVisible(false);
        juce::MessageManager::callAsync([safeThis] {
            if (auto* stillOpen = safeThis.getComponent())
                stillOpen->presetDropdown.reset();
        });
    };

    const int selected = currentPresetRow(entries);
    const auto area = presetListArea(names.size());
    presetDropdown = std::make_unique<PresetDropdownOverlay>(names, selected, area, std::move(onSelect),
                                                             std::move(onClose));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto kind = entries[i].kind;
        if (kind == PresetListEntry::Kind::unreadable)
            presetDropdown->setDimmed(static_cast<int>(i));
        if (kind == PresetListEntry::Kind::saveAs)
            presetDropdown->setGroupStart(static_cast<int>(i));
    }
    const int shownRows = (area.getHeight() - 2 * PresetDropdownOverlay::listMargin) / PresetDropdownOverlay::rowHeight;
    presetDropdown->scrollTo(selected - shownRows + 1);

    presetDropdown->setBounds(face.getLocalBounds());
    face.addAndMakeVisible(*presetDropdown);
    presetDropdown->toFront(false);
}

void TeskPianoEditor::openNamePrompt()
{
    closeNamePrompt();
    juce::Component::SafePointer<TeskPianoEditor> safeThis(this);
    auto onSave = [safeThis](const juce::String& name) -> juce::String {
        auto* editor = safeThis.getComponent();
        if (editor == nullptr)
            return {};
        auto& owner = editor->processorRef;
        // Saving over an existing preset takes a second press, so a typo cannot replace one.
        const bool exists = UserPresetLibrary::problemWithName(name).isEmpty()
                            && owner.userPresets().fileFor(name).existsAsFile();
        if (exists && name != editor->nameToReplace)
        {
            editor->nameToReplace = name;
            return juce::String::fromUTF8("\u201c") + name
                   + juce::String::fromUTF8("\u201d exists: press Save again to replace it.");
        }
        const auto problem = owner.saveUserPreset(name);
        if (problem.isNotEmpty())
            return problem;
        editor->presetBar.setPresetName(editor->currentPresetName());
        editor->closeNamePromptLater();
        return {};
    };
    auto onCancel = [safeThis] {
        if (auto* editor = safeThis.getComponent())
            editor->closeNamePromptLater();
    };

    nameToReplace = {};
    namePrompt = std::make_unique<PresetNamePrompt>(processorRef.currentUserPresetName(), std::move(onSave),
                                                    std::move(onCancel));
    const auto& bar = EditorLayout::presetBar;
    namePrompt->setTopLeftPosition(bar.getCentreX() - PresetNamePrompt::width / 2, bar.getBottom() + presetListGap);
    face.addAndMakeVisible(*namePrompt);
    namePrompt->focusName();
}

void TeskPianoEditor::closeNamePrompt()
{
    namePrompt.reset();
}

void TeskPianoEditor::closeNamePromptLater()
{
    // Called from inside the panel's own handlers: hide it now, free it on a later turn.
    if (namePrompt != nullptr)
        namePrompt->setVisible(false);
    juce::MessageManager::callAsync([safeThis = juce::Component::SafePointer<TeskPianoEditor>(this)] {
        if (auto* editor = safeThis.getComponent(); editor != nullptr && editor->namePrompt != nullptr
                                                     && !editor->namePrompt->isVisible())
        {
            editor->namePrompt.reset();
            editor->grabKeyboardFocus();
        }
    });
}

} // namespace tesk
