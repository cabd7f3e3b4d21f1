/*
 * Renders the piano editor to PNG images in a series of states for visual checking. main points
 * the data folders at a scratch folder and starts JUCE's GUI, then for each named state builds a
 * fresh editor on one shared processor, runs that state's preparation and writes images at pixel
 * scales 1 and 2. A second processor that never plays a note is then pictured at four window
 * scales. The exit code is 0 only when every image was written, 1 otherwise, and 2 for a wrong
 * argument count.
 */
#include "core/TeskPianoProcessor.h"
#include "editor/MacroDials.h"
#include "editor/MicChannelFader.h"
#include "editor/PresetDropdownOverlay.h"
#include "editor/TeskPianoEditor.h"
#include "SyntheticMouse.h"
#include "support/ScratchDataFolders.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <iostream>

namespace
{
bool writeSnapshots(juce::Component& editor, const juce::File& folder, const juce::String& state,
                    std::initializer_list<int> pixelScales)
{
    for (const int scale : pixelScales)
    {
        // The scale factor multiplies the pixel size, so a scale of 2 gives an image twice the
        // editor's width and height.
        const auto image = editor.createComponentSnapshot(editor.getLocalBounds(), true, static_cast<float>(scale));
        const auto file = folder.getChildFile("editor-" + state + "@" + juce::String(scale) + "x.png");
        // The old file is deleted first because a JUCE FileOutputStream writes after any existing
        // content.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat png;
        if (!stream.openedOk() || !png.writeImageToStream(image, stream))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }
        std::cout << file.getFullPathName() << "\n";
    }
    return true;
}

// Plays a chord held by its keys and two notes released under the sustain pedal, through the
// processor's MIDI input, so the keyboard shows both kinds of lit keys.
void holdKeysByMidiAndPedal(tesk::TeskPianoProcessor& processor)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // The processor must be prepared before processBlock; this call also prepares it for the later
    // "settings" state, which plays without preparing.
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    constexpr int channel = 1;
    constexpr int sustainController = 64;
    const int chord[] = {60, 64, 67, 71};
    const int pedalled[] = {36, 43};
    // The pedal goes down at sample 0, before the low notes start at sample 1 and are released at
    // 100, so they stay sounding under the pedal; the chord at 200 gets no note-off and stays held
    // by its keys.
    midi.addEvent(juce::MidiMessage::controllerEvent(channel, sustainController, 127), 0);
    for (const int note : pedalled)
    {
        midi.addEvent(juce::MidiMessage::noteOn(channel, note, 0.8f), 1);
        midi.addEvent(juce::MidiMessage::noteOff(channel, note), 100);
    }
    for (const int note : chord)
        midi.addEvent(juce::MidiMessage::noteOn(channel, note, 0.7f), 200);
    processor.processBlock(buffer, midi);
    midi.clear();
    // A second block with no events lets the processor run on with those notes still sounding.
    processor.processBlock(buffer, midi);
}
// One note-on of a MIDI velocity through the processor, so the settings show the last strike.
void playOneNote(tesk::TeskPianoProcessor& processor, int velocity)
{
    // The processor is not prepared here; in main this runs after the "keys-held" state has
    // prepared it.
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, static_cast<juce::uint8>(velocity)), 0);
    processor.processBlock(buffer, midi);
}
} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted.
    if (argc != 2)
    {
        std::cerr << "usage: tesk-snapshot <output folder>\n";
        return 2;
    }

    const auto scratch = tesk::test::useScratchDataFolders("tesk-snapshot-");
    // A relative folder is taken from the working directory; an absolute one is used as given.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    folder.createDirectory();
    bool ok = true;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        tesk::TeskPianoProcessor processor;

        // The states run in this order on the same processor, so each one sees what earlier ones
        // left, such as the notes still held from "keys-held" when "settings" is pictured.
        const std::pair<const char*, std::function<void(tesk::TeskPianoEditor&)>> states[] = {
            {"default", [](tesk::TeskPianoEditor&) {}},
            {"hover",
             [](tesk::TeskPianoEditor& editor) {
                 auto* dial = tesk::test::findChild<tesk::BigMacroDial>(editor);
                 // Hover is shown by calling mouseEnter directly on the dial and fader, with no
                 // real mouse.
                 dial->mouseEnter(tesk::test::mouseAt(*dial, {120.0f, 120.0f}));
                 auto* fader = tesk::test::findChild<tesk::MicChannelFader>(editor);
                 fader->mouseEnter(tesk::test::mouseAt(*fader, {34.0f, 40.0f}));
             }},
            {"preset-list",
             [](tesk::TeskPianoEditor& editor) {
                 editor.openPresetDropdown();
                 auto* list = tesk::test::findChild<tesk::PresetDropdownOverlay>(editor);
                 const auto area = tesk::TeskPianoEditor::presetListArea(10);
                 // Two and a half row heights reach the middle of the third row, since the first
                 // two rows take two full heights; 6 is added to the list area's top before it.
                 constexpr float thirdRow = 2.5f * tesk::PresetDropdownOverlay::rowHeight;
                 list->mouseMove(tesk::test::mouseAt(*list, {static_cast<float>(area.getCentreX()),
                                                 static_cast<float>(area.getY() + 6) + thirdRow}));
             }},
            {"keys-held", [&processor](tesk::TeskPianoEditor&) { holdKeysByMidiAndPedal(processor); }},
            {"settings",
             [&processor](tesk::TeskPianoEditor& editor) {
                 processor.setPlayerSettings({tesk::VelocityCurve::light, 100, 128});
                 playOneNote(processor, 96);
                 editor.openSettingsPanel();
             }},
        };

        for (const auto& [name, prepare] : states)
        {
            tesk::TeskPianoEditor editor(processor);
            prepare(editor);
            // writeSnapshots comes first in the expression so it still runs after an earlier
            // failure, while any failure keeps ok false.
            ok = writeSnapshots(editor, folder, name, {1, 2}) && ok;
        }

        processor.releaseResources();

        // The window dragged to other sizes, at one pixel per window unit, with no keys held.
        tesk::TeskPianoProcessor resting;
        for (const int percent : {75, 100, 150, 200})
        {
            tesk::TeskPianoEditor editor(resting);
            // The percent becomes a scale factor, so 150 gives 1.5.
            editor.setScale(static_cast<float>(percent) / 100.0f);
            ok = writeSnapshots(editor, folder, "scale-" + juce::String(percent), {1}) && ok;
        }
    }
    // The scratch folder is removed only after the block has destroyed the editors, the processors
    // and the GUI initialiser.
    scratch.deleteRecursively();
    return ok ? 0 : 1;
}
