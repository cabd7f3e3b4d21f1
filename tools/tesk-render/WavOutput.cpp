/*
 * Writes a rendered performance to a WAV file. renderToWavFile opens a stream on the output's
 * temporary file, hands it to createWavWriter, and lets renderPerformance feed the writer. The
 * inner block destroys the writer, which also closes its stream, before commit moves the file into
 * place, so the finished file never appears half written.
 */
#include "WavOutput.h"

#include "Failure.h"

namespace tesk::render
{

namespace
{
// Bit depth used for the pcm24 format; float32 uses floatBits instead.
constexpr int pcmBits = 24;
constexpr int floatBits = 32; // JUCE's WAV writer stores 32-bit samples as IEEE floats
} // namespace

// JUCE 8 replaced the factory taking a raw stream and loose settings with one taking
// AudioFormatWriterOptions.
std::unique_ptr<juce::AudioFormatWriter> createWavWriter(std::unique_ptr<juce::OutputStream>& stream,
                                                         double sampleRate, int channels, int bits)
{
    juce::WavAudioFormat wav;
#if JUCE_MAJOR_VERSION >= 8
    using SampleFormat = juce::AudioFormatWriterOptions::SampleFormat;
    const auto options = juce::AudioFormatWriterOptions{}
                             .withSampleRate(sampleRate)
                             .withNumChannels(channels)
                             .withBitsPerSample(bits)
                             .withSampleFormat(bits == floatBits ? SampleFormat::floatingPoint : SampleFormat::integral);
    return wav.createWriterFor(stream, options);
#else
    // The older factory takes a raw pointer and owns the stream only when it returns a writer.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(channels), bits, {}, 0));
    // On failure the stream stays owned by the caller's unique_ptr and is deleted there.
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
#endif
}

void renderToWavFile(juce::AudioPluginInstance& instance, const MidiPerformance& performance,
                     const RenderLength& length, int blockSize, WavSampleFormat format, OutputFile& output,
                     const ProgressCallback& progress)
{
    {
        // Audio goes to the output's temporary file, never straight to the final path.
        std::unique_ptr<juce::OutputStream> stream = output.temporary().createOutputStream();
        if (stream == nullptr)
            throw Failure("cannot write " + output.temporary().getFullPathName().toStdString());

        const auto channels = instance.getTotalNumOutputChannels();
        const auto bits = format == WavSampleFormat::float32 ? floatBits : pcmBits;
        // The stream is passed by reference so the writer can take ownership; after a successful
        // call the caller's pointer no longer owns it.
        const auto writer = createWavWriter(stream, length.sampleRate, channels, bits);
        if (writer == nullptr)
            throw Failure("cannot write a WAV file with " + std::to_string(channels) + " channels at "
                          + std::to_string(length.sampleRate) + " Hz");

        // Runs the whole render into the writer; a Failure from it leaves the scope before commit,
        // so the final file is not replaced.
        renderPerformance(instance, performance, length, blockSize, *writer, progress);
    }
    // Reached only after the writer and its stream are destroyed at the end of the block above.
    output.commit();
}

} // namespace tesk::render
