#include "SampleTestSupport.h"

#include <cmath>

namespace tesk::test
{

void writeWav(const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate,
              int bitsPerSample)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    const int frames = int(channels.front().size());
    juce::AudioBuffer<float> buffer(int(channels.size()), frames);
    for (size_t c = 0; c < channels.size(); ++c)
        buffer.copyFrom(int(c), 0, channels[c].data(), frames);

    juce::WavAudioFormat wav;
#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8 replaced the factory taking a raw stream and loose settings.
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
    const auto writer = wav.createWriterFor(stream, juce::AudioFormatWriterOptions{}
                                                        .withSampleRate(sampleRate)
                                                        .withNumChannels(int(channels.size()))
                                                        .withBitsPerSample(bitsPerSample));
    if (writer == nullptr)
        return;
#else
    auto* stream = new juce::FileOutputStream(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream, sampleRate, unsigned(channels.size()), bitsPerSample, {}, 0));
    if (writer == nullptr)
    {
        delete stream;
        return;
    }
#endif
    writer->writeFromAudioSampleBuffer(buffer, 0, frames);
}

void writeShortWav(const juce::File& file, int frames)
{
    std::vector<float> ramp(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        ramp[size_t(i)] = 0.5f * std::sin(0.3f * float(i));
    writeWav(file, { ramp }, 44100.0, 16);
}

} // namespace tesk::test
