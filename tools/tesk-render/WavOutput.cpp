#include "WavOutput.h"

#include "Failure.h"

namespace tesk::render
{

namespace
{
constexpr int pcmBits = 24;
constexpr int floatBits = 32; // JUCE's WAV writer stores 32-bit samples as IEEE floats
} // namespace

void renderToWavFile(juce::AudioPluginInstance& instance, const MidiPerformance& performance,
                     const RenderLength& length, int blockSize, WavSampleFormat format, OutputFile& output,
                     const ProgressCallback& progress)
{
    {
        auto stream = output.temporary().createOutputStream();
        if (stream == nullptr)
            throw Failure("cannot write " + output.temporary().getFullPathName().toStdString());

        const auto channels = static_cast<unsigned int>(instance.getTotalNumOutputChannels());
        const auto bits = format == WavSampleFormat::float32 ? floatBits : pcmBits;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), length.sampleRate, channels, bits, {}, 0));
        if (writer == nullptr)
            throw Failure("cannot write a WAV file with " + std::to_string(channels) + " channels at "
                          + std::to_string(length.sampleRate) + " Hz");
        stream.release(); // the writer owns it now

        renderPerformance(instance, performance, length, blockSize, *writer, progress);
    }
    output.commit();
}

} // namespace tesk::render
