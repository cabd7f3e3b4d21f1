/*
 * Measures the velocity layers' loudness, brightness and tail level, so layers and gains can be
 * chosen before converting. Each public function sets up the recording formats or builds synthetic
 * notes, then hands measureLayer a callback that returns one sound's audio for a note number.
 * measureLayer averages the peak, first-second RMS and log brightness over those sounds and keeps
 * the loudest tail.
 */
#include "LayerLevels.h"

#include "PianoSetConversion.h"
#include "Recording.h"
#include "SetLayout.h"
#include "SoundShaping.h"

#include "samples/KeyMapLayout.h"
#include "samples/SyntheticSounds.h"

namespace tesk::convert
{

namespace
{
constexpr int loudnessFrames = int(setSampleRate); // one second

// The RMS across channels is the square root of the mean of the channels' squared RMS: channels at
// 0.5 and 0 give about 0.354, roughly -9 dB. Silence floors at -200 dB.
double rmsDb(const juce::AudioBuffer<float>& audio, int start, int frames)
{
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        sum += double(audio.getRMSLevel(channel, start, frames)) * audio.getRMSLevel(channel, start, frames);
    return juce::Decibels::gainToDecibels(std::sqrt(sum / audio.getNumChannels()), -200.0);
}
// For a sine of frequency f the difference's RMS is 2 sin(pi f / rate) times its own.
double brightnessHz(const juce::AudioBuffer<float>& audio, int start, int frames)
{
    double level = 0.0, slope = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const float* values = audio.getReadPointer(channel, start);
        // Starts at 1 because each step needs the frame before it.
        for (int i = 1; i < frames; ++i)
        {
            level += double(values[i]) * values[i];
            slope += double(values[i] - values[i - 1]) * (values[i] - values[i - 1]);
        }
    }
    // The level is floored to avoid dividing by zero, and the ratio is capped at 2, the most 2
    // sin(x) can reach, to keep asin defined. Silence gives a ratio of 0 and so 0 Hz.
    const double ratio = std::min(std::sqrt(slope / std::max(level, 1.0e-30)), 2.0);
    // Inverts the sine relation: a 1000 Hz sine at 48 kHz gives a ratio of about 0.1308, and
    // pi·1000/48000 comes back as 1000 Hz.
    return setSampleRate / juce::MathConstants<double>::pi * std::asin(ratio / 2.0);
}

// Averages over `count` sounds, the note numbers first, first + spacing, ….
template <typename ReadRoot>
LayerLevel measureLayer(int layer, ReadRoot&& readRoot, int first = firstSampledRoot,
                        int spacing = sampledRootSpacing, int count = sampledRootCount)
{
    LayerLevel level;
    level.layer = layer;
    // endDb starts at the floor so the std::max below keeps the loudest tail; the other measures
    // start at 0 and add up averages.
    level.endDb = -200.0;
    for (int index = 0; index < count; ++index)
    {
        const auto audio = readRoot(first + spacing * index);
        const float peak = peakOf(audio);
        const int onset = findOnset(audio);
        const int frames = audio.getNumSamples();
        // Each sound adds its value divided by `count`, so after the loop the sum is the mean in
        // decibels.
        level.peakDb += juce::Decibels::gainToDecibels(double(peak), -200.0) / count;
        // Limited to the frames left after the onset, so a sound shorter than a second is measured
        // only up to its end.
        const int loudFrames = std::min(loudnessFrames, frames - onset);
        level.attackDb += rmsDb(audio, onset, loudFrames) / count;
        // Brightness is averaged in octaves (log2) and turned back into hertz below: roots at 500
        // and 2000 Hz average to 1000 Hz, not 1250.
        level.brightnessHz += std::log2(brightnessHz(audio, onset, loudFrames)) / count;
        // The tail is the last tailWindowFrames, or the whole sound when it is shorter.
        const int tail = std::min(frames, tailWindowFrames);
        float endPeak = 0.0f;
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            endPeak = std::max(endPeak, audio.getMagnitude(channel, frames - tail, tail));
        // Each tail is taken relative to its own sound's peak, and the highest across sounds is
        // kept.
        level.endDb = std::max(level.endDb, double(juce::Decibels::gainToDecibels(endPeak / peak, -200.0f)));
    }
    level.brightnessHz = std::exp2(level.brightnessHz);
    return level;
}
} // namespace

// Each layer from firstLayer to lastLayer is measured over the sampled roots, reading that layer's
// recording of each root.
std::vector<LayerLevel> measureLayers(const juce::File& recordings, int firstLayer, int lastLayer)
{
    juce::AudioFormatManager formats;
    registerRecordingFormats(formats);
    std::vector<LayerLevel> levels;
    for (int layer = firstLayer; layer <= lastLayer; ++layer)
        levels.push_back(
            measureLayer(layer, [&](int root)
                         { return readRecording(formats, noteRecording(recordings, root, layer)).audio; }));
    return levels;
}

LayerLevel measureReleases(const juce::File& recordings)
{
    juce::AudioFormatManager formats;
    registerRecordingFormats(formats);
    // Release recordings count as layer 0 and are averaged over every key from lowestKey, one
    // apart, keyCount sounds in all.
    return measureLayer(
        0, [&](int key) { return readRecording(formats, releaseRecording(recordings, key)).audio; },
        lowestKey, 1, keyCount);
}

LayerLevel measureSyntheticLayer(int layer)
{
    return measureLayer(layer,
                        [layer](int root)
                        {
                            // The synthetic note's two channels are multiplied by its gain into a
                            // stereo buffer, so it is measured at the level it plays.
                            const auto note = makeSyntheticNote(root, layer);
                            juce::AudioBuffer<float> audio(2, note->numSamples);
                            for (int i = 0; i < note->numSamples; ++i)
                            {
                                audio.setSample(0, i, note->left[size_t(i)] * note->gain);
                                audio.setSample(1, i, note->right[size_t(i)] * note->gain);
                            }
                            return audio;
                        });
}

} // namespace tesk::convert
