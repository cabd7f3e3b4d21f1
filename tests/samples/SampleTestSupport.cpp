/*
 * Writes WAV fixtures: writeWav copies per-channel float vectors into a JUCE buffer for
 * writeWavFile, and writeShortWav writes a 0.5-level sine at 0.3 radians per frame.
 */
#include "SampleTestSupport.h"

#include "support/WavFileWriter.h"

#include <cmath>

namespace tesk::test
{

void writeWav(const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate,
              int bitsPerSample)
{
    // The frame count comes from the first channel, so there must be at least one channel and none
    // may be shorter than the first.
    const int frames = int(channels.front().size());
    juce::AudioBuffer<float> buffer(int(channels.size()), frames);
    for (size_t c = 0; c < channels.size(); ++c)
        buffer.copyFrom(int(c), 0, channels[c].data(), frames);

    writeWavFile(file, buffer, sampleRate, bitsPerSample);
}

void writeShortWav(const juce::File& file, int frames)
{
    std::vector<float> ramp(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        ramp[size_t(i)] = 0.5f * std::sin(0.3f * float(i));
    writeWav(file, {ramp}, 44100.0, 16);
}

} // namespace tesk::test
