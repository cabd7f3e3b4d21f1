#include "StoredSound.h"

#include "AudioFileOutput.h"
#include "Recording.h"

namespace tesk::convert
{

std::shared_ptr<SampleBuffer> storeSound(const juce::AudioBuffer<float>& audio, int rootNote)
{
    const float* left = audio.getReadPointer(0);
    const float* right = audio.getReadPointer(audio.getNumChannels() > 1 ? 1 : 0);
    return makeNormalisedBuffer(left, right, audio.getNumSamples(), setSampleRate, rootNote);
}

void writeStoredSound(const juce::File& file, const SampleBuffer& sound)
{
    juce::WavAudioFormat wav;
    auto writer = openWriter(wav, file, setSampleRate, 2, 16);

    // JUCE's integer writer takes 32-bit values and keeps their top 16 bits, which holds each
    // stored value exactly; going through floats could round a step differently.
    constexpr int block = 16384;
    std::vector<int> left(block), right(block);
    for (int start = 0; start < sound.numSamples; start += block)
    {
        const int frames = std::min(block, sound.numSamples - start);
        for (int i = 0; i < frames; ++i)
        {
            left[size_t(i)] = int(juce::uint32(juce::uint16(sound.left[size_t(start + i)])) << 16);
            right[size_t(i)] = int(juce::uint32(juce::uint16(sound.right[size_t(start + i)])) << 16);
        }
        const int* channels[] = {left.data(), right.data(), nullptr};
        if (!writer->write(channels, frames))
            throw cannotWrite(file);
    }
    writer.reset(); // completes the header
    if (!file.existsAsFile())
        throw cannotWrite(file);
}

} // namespace tesk::convert
