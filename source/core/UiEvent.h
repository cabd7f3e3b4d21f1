#pragma once

#include <cstdint>

namespace tesk
{

enum class UiEventKind : int32_t
{
    NoteOn = 0,
    NoteOff = 1,
    Sustain = 2,
};

// What the editor queues for the audio thread: a key press or release, or the sustain pedal
// (note 127 with value 1 when it goes down, note 0 with value 0 when it comes up).
struct UiEvent
{
    UiEventKind kind = UiEventKind::NoteOn;
    int32_t note = 60;
    float value = 0.0f;
};

} // namespace tesk
