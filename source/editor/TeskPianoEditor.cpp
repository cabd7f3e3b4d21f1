#include "editor/TeskPianoEditor.h"

#include "core/TeskPianoProcessor.h"

namespace tesk
{

TeskPianoEditor::TeskPianoEditor(TeskPianoProcessor& p) : juce::AudioProcessorEditor(p), processor(p)
{
    setSize(windowWidth, windowHeight);
}

void TeskPianoEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff15161a));
}

} // namespace tesk
