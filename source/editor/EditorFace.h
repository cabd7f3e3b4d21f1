#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesk
{

// The window's content at its design size: the rendered background, the emblem and the title.
// Every control is a child of it, so one transform on this component scales the whole window and
// each widget keeps drawing at the one size it was designed for.
class EditorFace : public juce::Component, private juce::FocusChangeListener
{
public:
    EditorFace();
    ~EditorFace() override;

    void paint(juce::Graphics& g) override;
    // Rings the control that has the keyboard focus, so Tab can be followed by eye.
    void paintOverChildren(juce::Graphics& g) override;

    // The background picture drawn for a given number of device pixels per design unit.
    const juce::Image& backgroundFor(float pixelsPerUnit);

private:
    void globalFocusChanged(juce::Component* focused) override;

    juce::Image background;     // at twice the design size
    juce::Image halfBackground; // at the design size, made from the other when first needed
    juce::Image logo;
};

} // namespace tesk
