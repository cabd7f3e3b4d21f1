#include "ConvertFixtures.h"

#include "core/AudioFileOutput.h"
#include "core/PianoSetConversion.h"
#include "samples/KeyMapLayout.h"

#include <cmath>

namespace tesk::test
{

juce::AudioBuffer<float> makeStruckTone(double seconds, double silence, float peak, double decay,
                                        double sampleRate)
{
    const int frames = int(seconds * sampleRate);
    const int start = int(silence * sampleRate);
    juce::AudioBuffer<float> audio(2, frames);
    audio.clear();
    for (int i = start; i < frames; ++i)
    {
        const double t = double(i - start) / sampleRate;
        const double envelope = std::exp(-t / decay);
        const double phase = juce::MathConstants<double>::twoPi * 220.0 * t;
        audio.setSample(0, i, float(peak * envelope * std::sin(phase + 0.5)));
        audio.setSample(1, i, float(peak * 0.9 * envelope * std::sin(phase + 1.0)));
    }
    return audio;
}

FakeRecordings::FakeRecordings()
{
    juce::OggVorbisAudioFormat ogg;
    const float softPeak = hardPeak * juce::Decibels::decibelsToGain(-layerRatioDb);
    for (int index = 0; index < sampledRootCount; ++index)
    {
        const int root = sampledRoot(index);
        convert::writeAudioFile(ogg, convert::noteRecording(folder.get(), root, softLayer),
                                makeStruckTone(0.6, 0.02, softPeak, 0.05), 48000.0, 16);
        convert::writeAudioFile(ogg, convert::noteRecording(folder.get(), root, hardLayer),
                                makeStruckTone(0.9, 0.03, hardPeak, 0.07), 48000.0, 16);
    }
    for (int release = 86; release <= 88; ++release)
        convert::writeAudioFile(ogg, folder / ("rel" + juce::String(release) + ".ogg"),
                                makeStruckTone(0.3, 0.05, 0.7f, 0.02), 48000.0, 16);
    convert::writeWav(folder / "pedalD1.wav", makeStruckTone(0.5, 0.01, 0.3f, 0.04, 44100.0), 44100.0, 16);
    convert::writeWav(folder / "pedalU1.wav", makeStruckTone(0.5, 0.01, 0.2f, 0.04, 44100.0), 44100.0, 16);
}

juce::AudioBuffer<float> readWhole(const juce::File& file, double* sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio(int(reader->numChannels), int(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;
    return audio;
}

} // namespace tesk::test
