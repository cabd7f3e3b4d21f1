#include "samples/WavSampleLoader.h"

#include <limits>

namespace tesk
{

namespace
{
// Shorter files are taken for damaged: nothing playable is that short.
constexpr juce::int64 minimumUsableFrames = 9;
// Keeps a silent file from dividing by zero.
constexpr float minimumPeak = 1.0e-6f;
} // namespace

std::shared_ptr<SampleBuffer> loadWavSample(juce::AudioFormatManager& formats, const juce::File& file,
                                            int rootNote)
{
    if (!file.existsAsFile())
        return {};

    const std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return {};

    // The buffer's frame count is an int; a longer file could not be held anyway.
    const auto frames = reader->lengthInSamples;
    if (frames < minimumUsableFrames || frames > std::numeric_limits<int>::max())
        return {};

    const int length = int(frames);
    const int channels = int(juce::jmin(reader->numChannels, 2u));
    juce::AudioBuffer<float> decoded(channels, length);
    reader->read(&decoded, 0, length, 0, true, channels > 1);

    auto sample = std::make_shared<SampleBuffer>();
    sample->sampleRate = reader->sampleRate;
    sample->numSamples = length;
    sample->rootNote = rootNote;

    const float peak = juce::jmax(decoded.getMagnitude(0, length), minimumPeak);
    sample->gain = peak / float(sampleFullScale);

    const float scale = float(sampleFullScale) / peak;
    const float* leftSource = decoded.getReadPointer(0);
    const float* rightSource = decoded.getReadPointer(channels > 1 ? 1 : 0);
    sample->left.resize(size_t(length));
    sample->right.resize(size_t(length));
    for (int i = 0; i < length; ++i)
    {
        sample->left[size_t(i)] = toStoredSample(leftSource[i] * scale);
        sample->right[size_t(i)] = toStoredSample(rightSource[i] * scale);
    }
    return sample;
}

} // namespace tesk
