#pragma once

#include "core/ProcessBlock.h"
#include "core/TeskPianoProcessor.h"
#include "support/RecordingEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace tesk::test
{

// A mouse event at a position in a component's own coordinates, as the framework would deliver it.
inline juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> position,
                                juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            modifiers,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            position,
            now,
            1,
            false};
}

template <typename Widget>
Widget* findChild(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* widget = dynamic_cast<Widget*>(child))
            return widget;
    return nullptr;
}

// Runs one audio block with no MIDI and returns the trace of the note and pedal events the editor
// queued, in the order the engine receives them ("noteOn 60, noteOff 60, sustain").
inline std::string drainUiEvents(TeskPianoProcessor& processor)
{
    RecordingEngine engine;
    juce::AudioBuffer<float> buffer(2, 64);
    processor.processBlockWith(engine, buffer, juce::MidiBuffer());

    std::string trace;
    for (const auto& call : engine.calls)
    {
        if (call.what == "render")
            continue;
        if (!trace.empty())
            trace += ", ";
        trace += call.what;
        if (call.what == "noteOn" || call.what == "noteOff")
            trace += " " + std::to_string(call.note);
        if (call.what == "sustain")
            trace += call.down ? " down" : " up";
    }
    return trace;
}

} // namespace tesk::test
