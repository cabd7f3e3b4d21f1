/*
 * Writes a synthetic sample set: a decaying stereo tone for each root and layer, optional release
 * thumps, and a levels file pairing each written file's name with the step level writeAtFullScale
 * returns, saved after all the audio.
 */
#include "support/StreamedSet.h"

#include "samples/SampleBuffer.h"
#include "samples/SetLevels.h"
#include "support/WavFileWriter.h"

#include <cmath>

namespace tesk::test
{

juce::File layerFile(const juce::File& folder, int root, int layer)
{
    // Three-digit root and plain layer number: root 57, layer 1 gives note_057_v1.wav.
    return folder.getChildFile(juce::String::formatted("note_%03d_v%d.wav", root, layer));
}

namespace
{
// Writes the sound as 16-bit frames at full scale and returns the level of one step.
float writeAtFullScale(const juce::File& file, const juce::AudioBuffer<float>& sound, double sampleRate)
{
    const auto stored = makeNormalisedBuffer(sound.getReadPointer(0), sound.getReadPointer(1), sound.getNumSamples(),
                                             sampleRate, 60);
    juce::AudioBuffer<float> steps(2, sound.getNumSamples());
    for (int i = 0; i < sound.getNumSamples(); ++i)
    {
        // JUCE writes a float x as the 16-bit value x × 32768, so these come back exactly.
        steps.setSample(0, i, float(stored->left[size_t(i)]) / 32768.0f);
        steps.setSample(1, i, float(stored->right[size_t(i)]) / 32768.0f);
    }
    writeWavFile(file, steps, sampleRate, 16);
    return stored->gain;
}
} // namespace

void writeStreamedSet(const juce::File& folder, const StreamedSetSpec& spec)
{
    folder.createDirectory();
    juce::String levels = "# the level of one 16-bit step of each file\n";
    const int frames = int(spec.seconds * spec.sampleRate);
    for (const int root : spec.roots)
        for (int layer = 1; layer <= spec.layers; ++layer)
        {
            // Equal-tempered pitch from the root as a MIDI-style key: 57 gives 220 Hz, 69 gives
            // 440 Hz.
            const double frequency = 440.0 * std::pow(2.0, (root - 69) / 12.0);
            // Each layer doubles the level: 0.05, 0.1, 0.2 for layers 1 to 3.
            const double loudness = 0.05 * std::pow(2.0, layer - 1);
            juce::AudioBuffer<float> sound(2, frames);
            for (int i = 0; i < frames; ++i)
            {
                const double t = i / spec.sampleRate;
                const double phase = juce::MathConstants<double>::twoPi * frequency * t;
                // Higher layers carry more of the upper partials.
                const double value = std::sin(phase) + 0.15 * layer * std::sin(3.0 * phase);
                // exp(-1.5 t) leaves about 5% of the start after 2 s; the right channel is 0.9 of
                // the left.
                const auto v = float(loudness * std::exp(-1.5 * t) * value);
                sound.setSample(0, i, v);
                sound.setSample(1, i, 0.9f * v);
            }
            const auto file = layerFile(folder, root, layer);
            // %.9g keeps enough digits to read the float gain back exactly.
            levels << file.getFileName() << " " << juce::String::formatted("%.9g", writeAtFullScale(file, sound, spec.sampleRate)) << "\n";
        }
    if (spec.withReleases)
        for (const int root : spec.roots)
            for (int key = root - 1; key <= root + 1; ++key)
            {
                juce::AudioBuffer<float> thump(2, int(0.2 * spec.sampleRate));
                for (int i = 0; i < thump.getNumSamples(); ++i)
                {
                    const double t = i / spec.sampleRate;
                    // A 180 Hz burst decaying by exp(-30 t), identical in both channels, 0.2 s
                    // long.
                    const auto v = float(0.02 * std::exp(-30.0 * t) * std::sin(juce::MathConstants<double>::twoPi * 180.0 * t));
                    thump.setSample(0, i, v);
                    thump.setSample(1, i, v);
                }
                const auto file = folder.getChildFile(juce::String::formatted("release_%03d.wav", key));
                levels << file.getFileName() << " " << juce::String::formatted("%.9g", writeAtFullScale(file, thump, spec.sampleRate)) << "\n";
            }
    folder.getChildFile(SetLevels::fileName).replaceWithText(levels);
}

} // namespace tesk::test
