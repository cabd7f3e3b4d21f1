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

// What the editor queues for the audio thread: a key press (note and velocity) or release (note),
// or the sustain pedal (its amount in value: 1 down, 0 up; no note).
struct UiEvent
{
    UiEventKind kind = UiEventKind::NoteOn;
    int32_t note = 60;
    float value = 0.0f;
};

} // namespace tesk
