#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tesk::convert
{

// How loud one velocity layer of the recordings is, averaged in decibels over the 30 roots.
struct LayerLevel
{
    int layer = 0;
    double peakDb = 0.0;   // the note's peak
    double attackDb = 0.0; // RMS of the first second from the onset, what the ear takes as its loudness
    // The first second's brightness: the frequency of a sine whose slope is as steep, relative to
    // its level, as the note's (RMS of the frame-to-frame difference over the RMS). Averaged in
    // octaves over the roots.
    double brightnessHz = 0.0;
    double endDb = 0.0; // the loudest root's last 10 ms, relative to its own peak
};

// Measures every layer from `firstLayer` to `lastLayer`; throws a ConversionError for a recording
// that cannot be read.
std::vector<LayerLevel> measureLayers(const juce::File& recordings, int firstLayer, int lastLayer);

// The same measures of the 88 key-release recordings, averaged over the keys (layer 0).
LayerLevel measureReleases(const juce::File& recordings);

// The same measures of the instrument's own synthetic layers (1 soft, 2 hard), which its
// soft/hard blend was voiced with.
LayerLevel measureSyntheticLayer(int layer);

} // namespace tesk::convert
