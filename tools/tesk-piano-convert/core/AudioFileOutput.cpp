/*
 * Opens audio writers on files and writes whole buffers, throwing a ConversionError on any
 * failure. openWriter removes an old file, opens a stream and hands it to createWriter, which
 * builds the writer in JUCE 8's options style or JUCE 7's pointer style. writeAudioFile writes
 * every frame and then destroys the writer so it completes the file; writeWav is that path with a
 * WAV format.
 */
#include "AudioFileOutput.h"

#include "ConversionError.h"

namespace tesk::convert
{

// JUCE's WAV writer stores 32-bit samples as IEEE floats, narrower ones as PCM.
std::unique_ptr<juce::AudioFormatWriter> createWriter(juce::AudioFormat& format,
                                                      std::unique_ptr<juce::OutputStream> stream,
                                                      double sampleRate, int channels, int bitsPerSample)
{
#if JUCE_MAJOR_VERSION >= 8
    using Format = juce::AudioFormatWriterOptions::SampleFormat;
    // A bit depth of 32 selects floating point; any other depth selects integer PCM.
    return format.createWriterFor(
        stream, juce::AudioFormatWriterOptions{}
                    .withSampleRate(sampleRate)
                    .withNumChannels(channels)
                    .withBitsPerSample(bitsPerSample)
                    .withSampleFormat(bitsPerSample == 32 ? Format::floatingPoint : Format::integral));
#else
    // JUCE 7 takes a raw pointer and owns the stream only when it returns a writer; on null,
    // `stream` still owns it and deletes it on return.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), sampleRate, unsigned(channels), bitsPerSample, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
#endif
}

ConversionError cannotWrite(const juce::File& file)
{
    return ConversionError((file.getFullPathName() + ": cannot write").toStdString());
}

std::unique_ptr<juce::AudioFormatWriter> openWriter(juce::AudioFormat& format, const juce::File& file,
                                                    double sampleRate, int channels, int bitsPerSample)
{
    // FileOutputStream appends to an existing file, so a leftover file is removed before the new
    // one is opened.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (!stream->openedOk())
        throw cannotWrite(file);
    auto writer = createWriter(format, std::move(stream), sampleRate, channels, bitsPerSample);
    // A null writer means the format cannot write this rate, channel count or bit depth.
    if (writer == nullptr)
        throw cannotWrite(file);
    return writer;
}

void writeAudioFile(juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                    double sampleRate, int bitsPerSample)
{
    auto writer = openWriter(format, file, sampleRate, audio.getNumChannels(), bitsPerSample);
    // All frames from 0 are written; a false return throws instead of leaving a short file
    // unreported.
    if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
        throw cannotWrite(file);
    writer.reset(); // completes the header
}

void writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
              int bitsPerSample)
{
    juce::WavAudioFormat wav;
    writeAudioFile(wav, file, audio, sampleRate, bitsPerSample);
}

} // namespace tesk::convert
