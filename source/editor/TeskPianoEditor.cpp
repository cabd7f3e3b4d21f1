#include "editor/TeskPianoEditor.h"

#include "TeskAssets.h"
#include "core/TeskPianoProcessor.h"
#include "editor/ComputerKeyboardMap.h"
#include "editor/EditorFonts.h"
#include "editor/EditorLayout.h"
#include "editor/Palette.h"

namespace tesk
{
namespace
{
using juce::Rectangle;

const juce::Colour missingBackgroundFill{0xff202226};
const Rectangle<float> emblemBox{22.0f, 12.0f, 24.0f, 30.0f};
constexpr float emblemOpacity = 0.95f;
const Rectangle<int> titleBox{54, 9, 170, 20};
const Rectangle<int> makerBox{55, 28, 170, 14};
constexpr int presetListGap = 4; // between the bar and the list below it
} // namespace

TeskPianoEditor::TeskPianoEditor(TeskPianoProcessor& p)
    : juce::AudioProcessorEditor(p), processorRef(p), keyboard(p.engine)
{
    setWantsKeyboardFocus(true);

    backgroundImage = juce::ImageCache::getFromMemory(TeskAssets::ui_background_3d_png,
                                                      TeskAssets::ui_background_3d_pngSize);
    logoImage = juce::ImageCache::getFromMemory(TeskAssets::logo_mark_png, TeskAssets::logo_mark_pngSize);

    addWidgets();

    setSize(EditorLayout::windowWidth, EditorLayout::windowHeight);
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
    keyboard.releaseMouseNote();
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
    addAndMakeVisible(presetBar);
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

    addAndMakeVisible(keyboard);
    keyboard.setBounds(EditorLayout::keyboard);
    keyboard.onNoteOn = [this](int note, float velocity) { processorRef.pushNoteOn(note, velocity); };
    keyboard.onNoteOff = [this](int note) { processorRef.pushNoteOff(note); };
}

void TeskPianoEditor::attach(juce::Slider& slider, const char* parameterId, Rectangle<int> bounds,
                             std::unique_ptr<SliderAttachment>& attachment)
{
    addAndMakeVisible(slider);
    slider.setBounds(bounds);
    attachment = std::make_unique<SliderAttachment>(processorRef.apvts, parameterId, slider);
}

void TeskPianoEditor::attach(juce::Button& button, const char* parameterId, Rectangle<int> bounds,
                             std::unique_ptr<ButtonAttachment>& attachment)
{
    addAndMakeVisible(button);
    button.setBounds(bounds);
    attachment = std::make_unique<ButtonAttachment>(processorRef.apvts, parameterId, button);
}

juce::String TeskPianoEditor::currentPresetName() const
{
    return processorRef.getProgramName(processorRef.presetIndex.load(std::memory_order_relaxed));
}

void TeskPianoEditor::paint(juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage(backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        g.fillAll(missingBackgroundFill);

    if (logoImage.isValid())
    {
        g.setOpacity(emblemOpacity);
        g.drawImage(logoImage, emblemBox, juce::RectanglePlacement::centred);
        g.setOpacity(1.0f);
    }

    g.setFont(makeFont(15.5f, FontStyles::bold, 0.14f));
    g.setColour(Palette::accent);
    g.drawText("TESK PIANO", titleBox, juce::Justification::centredLeft, true);

    g.setFont(makeFont(8.8f, FontStyles::bold, 0.2f));
    g.setColour(Palette::textDim);
    g.drawText("SABRUNE AUDIO", makerBox, juce::Justification::centredLeft, true);
}

void TeskPianoEditor::resized()
{
    // Every child's bounds are fixed by the constructor; the window has one size.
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
}

bool TeskPianoEditor::isKeyDown(int keyCode) const
{
    return juce::KeyPress::isKeyCurrentlyDown(keyCode);
}

bool TeskPianoEditor::keyPressed(const juce::KeyPress& key)
{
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
    const auto& bar = EditorLayout::presetBar;
    return {bar.getX(), bar.getBottom() + presetListGap, bar.getWidth(),
            PresetDropdownOverlay::listHeightFor(numPresets)};
}

void TeskPianoEditor::openPresetDropdown()
{
    if (presetDropdown != nullptr)
    {
        presetDropdown.reset();
        return;
    }

    juce::StringArray names;
    for (const auto& preset : TeskPianoProcessor::factoryPresets())
        names.add(preset.name);

    juce::Component::SafePointer<TeskPianoEditor> safeThis(this);
    auto onSelect = [safeThis](int index) {
        if (auto* editor = safeThis.getComponent())
        {
            editor->processorRef.applyPreset(index);
            editor->presetBar.setPresetName(editor->processorRef.getProgramName(index));
        }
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

    presetDropdown = std::make_unique<PresetDropdownOverlay>(
        names, processorRef.presetIndex.load(std::memory_order_relaxed), presetListArea(names.size()),
        std::move(onSelect), std::move(onClose));
    presetDropdown->setBounds(getLocalBounds());
    addAndMakeVisible(*presetDropdown);
    presetDropdown->toFront(false);
}

} // namespace tesk
