/*
 * Builds fake sets of recordings for the conversion tests from synthetic decaying 220 Hz tones.
 * Notes and releases are written as Ogg Vorbis and pedals as 44.1 kHz WAV, at levels set by
 * fakeLayerPeak and fakeReleasePeak so tests can predict the converted levels. FakeRecordings
 * writes the set once into a static folder and copies it into each instance's own folder.
 * readWhole reads any file back through JUCE's basic formats.
 */
#include "ConvertFixtures.h"

#include "core/AudioFileOutput.h"
#include "core/PianoSetConversion.h"
#include "core/SetLayout.h"

#include <cmath>

namespace tesk::test
{

juce::AudioBuffer<float> makeStruckTone(double seconds, double silence, float peak, double decay,
                                        double sampleRate)
{
    // Both lengths are truncated to whole samples.
    const int frames = int(seconds * sampleRate);
    const int start = int(silence * sampleRate);
    juce::AudioBuffer<float> audio(2, frames);
    audio.clear();
    // Samples before start stay zero from clear(). The right channel is 0.9 times the left and
    // shifted half a radian further.
    for (int i = start; i < frames; ++i)
    {
        const double t = double(i - start) / sampleRate;
        const double envelope = std::exp(-t / decay);
        const double phase = juce::MathConstants<double>::twoPi * 220.0 * t;
        // The 0.5 rad phase makes the first sounding sample about 0.48 × peak rather than zero, so
        // the onset is a step.
        audio.setSample(0, i, float(peak * envelope * std::sin(phase + 0.5)));
        audio.setSample(1, i, float(peak * 0.9 * envelope * std::sin(phase + 1.0)));
    }
    return audio;
}

float fakeLayerPeak(int layer)
{
    // Layer 14 gives 0.5 (−6 dBFS). Layer 6 sits 8 steps lower at −18 dBFS, 0.5 × 0.251 ≈ 0.126.
    return 0.5f * juce::Decibels::decibelsToGain(-1.5f * float(FakeRecordings::hardLayer - layer));
}

float fakeReleasePeak(int key)
{
    // Linear in the key: 0.3 at lowestKey, 0.7 at the key keyCount − 1 above it.
    return 0.3f + 0.4f * float(key - convert::lowestKey) / float(convert::keyCount - 1);
}

void writeFakeRecordings(const juce::File& folder, const std::vector<int>& layers,
                         const juce::String& pedalExtension, double decayScale)
{
    juce::OggVorbisAudioFormat ogg;
    for (int index = 0; index < sampledRootCount; ++index)
        for (const int layer : layers)
        {
            // Louder layers ring longer and start a little later, as a harder strike does.
            // Eight decays long: 69 dB down at the end, so no note is cut short.
            const double decay = (0.01 + 0.002 * layer) * decayScale;
            convert::writeAudioFile(
                ogg, convert::noteRecording(folder, sampledRoot(index), layer),
                makeStruckTone(0.05 + 8.0 * decay, 0.002 * layer, fakeLayerPeak(layer), decay), 48000.0, 16);
        }
    for (int key = convert::lowestKey; key <= convert::highestKey; ++key)
        convert::writeAudioFile(ogg, convert::releaseRecording(folder, key),
                                makeStruckTone(0.2, 0.02, fakeReleasePeak(key), 0.02), 48000.0, 16);

    // Adds fakePedalOffset × (1 + sin 6 Hz), which is a DC offset plus a rumble of the same
    // amplitude.
    auto pedalDown = makeStruckTone(0.5, 0.01, 0.3f, 0.04, 44100.0);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < pedalDown.getNumSamples(); ++i)
            pedalDown.addSample(channel, i,
                                fakePedalOffset * float(1.0 + std::sin(juce::MathConstants<double>::twoPi *
                                                                       6.0 * i / 44100.0)));
    // Always written as WAV data, whatever extension is asked for.
    convert::writeWav(folder.getChildFile("pedalD1" + pedalExtension), pedalDown, 44100.0, 16);
    convert::writeWav(folder.getChildFile("pedalU1" + pedalExtension),
                      makeStruckTone(0.5, 0.01, 0.2f, 0.04, 44100.0), 44100.0, 16);
}

// Encoding the recordings takes seconds; they are written once per test program and copied for each
// test, which may spoil its copy.
FakeRecordings::FakeRecordings()
{
    static const ScopedTempFolder written;
    // Function-local statics are initialised once, even across threads. The comma expression runs
    // the writer and yields true, and the folder lives until the program exits.
    static const bool once = (writeFakeRecordings(written.get(), {softLayer, middleLayer, hardLayer}), true);
    juce::ignoreUnused(once);
    // Each instance gets its own copy, so spoiling one never affects another test.
    written.get().copyDirectoryTo(folder.get());
}

juce::AudioBuffer<float> readWhole(const juce::File& file, double* sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    // An unreadable file yields an empty buffer and leaves *sampleRate untouched.
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio(int(reader->numChannels), int(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;
    return audio;
}

} // namespace tesk::test
