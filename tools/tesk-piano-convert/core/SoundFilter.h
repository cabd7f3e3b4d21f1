#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tesk::convert
{

// Below this the recordings hold only rumble (the room, the pedal mechanism, the microphone
// stands): nothing a piano sounds, and a load on any speaker that cannot play it.
constexpr double rumbleCutoffHz = 20.0;

// Removes each channel's DC offset (its mean) and then everything under rumbleCutoffHz, with
// JUCE's second-order Butterworth high-pass run twice (24 dB per octave, -6 dB at the cutoff).
// The mean goes first so that the filter does not start with a step to settle from.
void removeDcAndRumble(juce::AudioBuffer<float>& audio, double sampleRate);

} // namespace tesk::convert
