#include "SoundShaping.h"

#include <algorithm>
#include <cmath>

namespace tesk::convert
{

namespace
{
float belowPeak(float peak, float decibels)
{
    return peak * juce::Decibels::decibelsToGain(-decibels);
}

float peakAcrossChannels(const juce::AudioBuffer<float>& audio, int start, int frames)
{
    float peak = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        peak = std::max(peak, audio.getMagnitude(channel, start, frames));
    return peak;
}

// A raised-cosine ramp is smooth at both ends, so neither the fade-in nor the fade-out is heard
// as a step.
float raisedCosine(float progress)
{
    return 0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * progress);
}
} // namespace

float peakOf(const juce::AudioBuffer<float>& audio)
{
    return peakAcrossChannels(audio, 0, audio.getNumSamples());
}

int findOnset(const juce::AudioBuffer<float>& audio)
{
    const float peak = peakOf(audio);
    if (!(peak > 0.0f))
        return 0;
    const float threshold = belowPeak(peak, onsetBelowPeakDb);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            if (std::abs(audio.getSample(channel, i)) >= threshold)
                return i;
    return 0;
}

int findTailEnd(const juce::AudioBuffer<float>& audio)
{
    const int frames = audio.getNumSamples();
    const float threshold = belowPeak(peakOf(audio), tailBelowPeakDb);
    for (int end = frames; end > 0; end -= tailWindowFrames)
    {
        const int start = std::max(0, end - tailWindowFrames);
        if (peakAcrossChannels(audio, start, end - start) >= threshold)
            return end;
    }
    return std::min(frames, tailWindowFrames);
}

bool endsMidSound(const juce::AudioBuffer<float>& audio)
{
    const int frames = audio.getNumSamples();
    const int window = std::min(frames, tailWindowFrames);
    return peakAcrossChannels(audio, frames - window, window) > belowPeak(peakOf(audio), cutOffBelowPeakDb);
}

juce::AudioBuffer<float> trimToSound(const juce::AudioBuffer<float>& audio)
{
    const int start = std::max(0, findOnset(audio) - onsetLeadFrames);
    const int end = std::max(findTailEnd(audio), start + 1);
    const int frames = end - start;

    juce::AudioBuffer<float> shaped(audio.getNumChannels(), frames);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        shaped.copyFrom(channel, 0, audio, channel, start, frames);

    const int lead = std::min(onsetLeadFrames, frames);
    const int fade = std::min(tailFadeFrames, frames);
    for (int channel = 0; channel < shaped.getNumChannels(); ++channel)
    {
        float* values = shaped.getWritePointer(channel);
        for (int i = 0; i < lead; ++i)
            values[i] *= raisedCosine(float(i) / float(lead));
        for (int i = 0; i < fade; ++i)
            values[frames - 1 - i] *= raisedCosine(float(i) / float(fade));
    }
    return shaped;
}

namespace
{
// How alike `layer` shifted by `lag` frames (its frame lag + i against the reference's i) is to
// the reference over the window: their correlation.
double likeness(const juce::AudioBuffer<float>& layer, const juce::AudioBuffer<float>& reference, int lag)
{
    double shared = 0.0, own = 0.0, theirs = 0.0;
    const int frames = std::min({alignWindowFrames, reference.getNumSamples(), layer.getNumSamples() - std::max(lag, 0)});
    for (int channel = 0; channel < std::min(layer.getNumChannels(), reference.getNumChannels()); ++channel)
    {
        const float* a = layer.getReadPointer(channel);
        const float* b = reference.getReadPointer(channel);
        for (int i = std::max(0, -lag); i < frames; ++i)
        {
            shared += double(a[i + lag]) * b[i];
            own += double(a[i + lag]) * a[i + lag];
            theirs += double(b[i]) * b[i];
        }
    }
    return own > 0.0 && theirs > 0.0 ? shared / std::sqrt(own * theirs) : 0.0;
}

// The layer with `frames` frames of silence before it.
juce::AudioBuffer<float> delayed(const juce::AudioBuffer<float>& layer, int frames)
{
    juce::AudioBuffer<float> moved(layer.getNumChannels(), layer.getNumSamples() + frames);
    moved.clear();
    for (int channel = 0; channel < layer.getNumChannels(); ++channel)
        moved.copyFrom(channel, frames, layer, channel, 0, layer.getNumSamples());
    return moved;
}
} // namespace

void alignLayers(std::vector<juce::AudioBuffer<float>>& layers)
{
    if (layers.size() < 2)
        return;
    // How far each layer must be delayed for its sound to line up with the next louder one's,
    // from the loudest down; then all delays made as small as they can be. Layers are only ever
    // delayed, never cut at the start: the first frames of a strike are its hammer.
    std::vector<int> delay(layers.size(), 0);
    for (size_t k = layers.size() - 1; k-- > 0;)
    {
        int best = 0;
        double bestLikeness = -2.0;
        for (int lag = -alignSearchFrames; lag <= alignSearchFrames; ++lag)
            if (const double l = likeness(layers[k], layers[k + 1], lag); l > bestLikeness)
            {
                bestLikeness = l;
                best = lag;
            }
        delay[k] = delay[k + 1] - best;
    }
    const int earliest = *std::min_element(delay.begin(), delay.end());
    for (size_t k = 0; k < layers.size(); ++k)
        if (const int d = std::min(delay[k] - earliest, longestDelayFrames); d > 0)
            layers[k] = delayed(layers[k], d);
}

void extendToLongest(std::vector<juce::AudioBuffer<float>>& layers)
{
    int frames = 0;
    for (const auto& layer : layers)
        frames = std::max(frames, layer.getNumSamples());
    for (auto& layer : layers)
    {
        const int shapedFrames = layer.getNumSamples();
        layer.setSize(layer.getNumChannels(), frames, true, true);
        layer.clear(shapedFrames, frames - shapedFrames);
    }
}

} // namespace tesk::convert
