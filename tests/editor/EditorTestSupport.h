#pragma once

#include "core/ProcessBlock.h"
#include "core/TeskPianoProcessor.h"
#include "support/RecordingEngine.h"
#include "SyntheticMouse.h"

#include <string>

namespace tesk::test
{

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
