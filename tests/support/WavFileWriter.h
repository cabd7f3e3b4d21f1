#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tesk::test
{

// Writes `audio` as a WAV file (bitsPerSample 32 means float), replacing any file there. Inline, so
// that the benchmarks can use it without the rest of the test support. JUCE 8 replaced the writer
// factory that takes a raw stream and loose settings; both forms are here so the tests build
// warning-free on either.
inline bool writeWavFile(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                         int bitsPerSample)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
#if JUCE_MAJOR_VERSION >= 8
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
    const auto writer = wav.createWriterFor(stream, juce::AudioFormatWriterOptions{}
                                                        .withSampleRate(sampleRate)
                                                        .withNumChannels(audio.getNumChannels())
                                                        .withBitsPerSample(bitsPerSample));
#else
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        stream.get(), sampleRate, unsigned(audio.getNumChannels()), bitsPerSample, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
#endif
    return writer != nullptr && writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

} // namespace tesk::test
