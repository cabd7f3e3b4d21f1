#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tesk::demo
{

// Nine bars in C major at a calm tempo: a broken-chord left hand under a singing melody, the sustain
// pedal changed with every chord (lifted just before the new harmony, pressed just after it).
juce::MidiFile makeDemoPerformance();

} // namespace tesk::demo
