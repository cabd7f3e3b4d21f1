#pragma once

#include "Recording.h"

#include <vector>

namespace tesk::convert
{

// Where a sound starts: the first frame whose magnitude on either channel reaches this far below
// the sound's peak. A piano's attack rises through it within a fraction of a millisecond.
constexpr float onsetBelowPeakDb = 30.0f;
// Where a tail ends: the sound has fallen this far below its peak and stays there (the 60 dB of a
// reverberation time). The soft layers' recordings end in their noise floor before they fall 70 dB,
// so every layer of a root runs as long as its recording; 60 dB keeps all 16 layers of 16-bit
// files under 1.3 GB (70 dB: 1.313 GB, 60 dB: 1.286 GB).
constexpr float tailBelowPeakDb = 60.0f;
// A recording still this loud at its last frame was cut off mid-sound.
constexpr float cutOffBelowPeakDb = 40.0f;

// Frames kept before the onset, faded in, so the first frame rises from silence.
constexpr int onsetLeadFrames = 12; // 0.25 ms at 48 kHz
// The fade that ends every sound, so the last frame is silence and no click is heard.
constexpr int tailFadeFrames = 960; // 20 ms at 48 kHz
// The span over which the tail's level is measured.
constexpr int tailWindowFrames = 480; // 10 ms at 48 kHz

float peakOf(const juce::AudioBuffer<float>& audio);

// The first frame at or above onsetBelowPeakDb under the peak; 0 for a silent sound.
int findOnset(const juce::AudioBuffer<float>& audio);

// One past the last tailWindowFrames window whose peak reaches tailBelowPeakDb under the sound's
// peak: everything after it is quieter. The whole length when the sound never falls that far.
int findTailEnd(const juce::AudioBuffer<float>& audio);

// True when the last window is still within cutOffBelowPeakDb of the peak: the recording stops
// while the string is sounding, so it was cut short.
bool endsMidSound(const juce::AudioBuffer<float>& audio);

// A recording shaped for the instrument: starting at its onset (less the short faded lead), ending
// at its tail with a fade to silence.
juce::AudioBuffer<float> trimToSound(const juce::AudioBuffer<float>& audio);

// The layers of one root lined up to the sample: each one delayed by at most longestDelayFrames
// so that its first alignWindowFrames match the next louder layer's best (searched within
// alignSearchFrames either way). A voice mixes two neighbouring layers; onsets that differ by a
// fraction of a millisecond put their upper partials out of phase, and the mix comes out hollow
// and dull midway between them.
constexpr int alignSearchFrames = 96;   // 2 ms at 48 kHz
constexpr int longestDelayFrames = 192; // 4 ms
constexpr int alignWindowFrames = 4800; // the first 100 ms
void alignLayers(std::vector<juce::AudioBuffer<float>>& layers);

// The layers of one root brought to one length, the longest: the shorter ones are extended with
// silence, because a voice may cross-fade between layers and must not find one of them ended.
void extendToLongest(std::vector<juce::AudioBuffer<float>>& layers);

} // namespace tesk::convert
