// Reads arbitrary file contents as a WAV sample. A file the reader cannot use gives nothing; one it
// can use gives a buffer that keeps every promise the engine relies on.

#include "fuzz/FuzzSupport.h"
#include "samples/WavSampleLoader.h"

#include <algorithm>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto formats = [] {
        auto manager = std::make_unique<juce::AudioFormatManager>();
        manager->registerBasicFormats();
        return manager;
    }();
    static const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getChildFile("tesk-fuzz-" + juce::String(getpid()) + ".wav");

    // JUCE's WAV reader takes a cue chunk's size on trust: a few bytes make it allocate and walk
    // hundreds of megabytes of cue points. That is the framework's metadata parsing, known and left
    // alone here; inputs that carry a cue chunk would only rediscover it.
    static constexpr char cueChunk[] = "cue ";
    if (std::search(data, data + size, cueChunk, cueChunk + 4) != data + size)
        return 0;

    file.replaceWithData(data, size);
    const auto sample = tesk::loadWavSample(*formats, file, 60);
    if (sample == nullptr)
        return 0;

    TESK_FUZZ_CHECK(sample->numSamples > 8);
    TESK_FUZZ_CHECK(sample->left.size() == static_cast<size_t>(sample->numSamples));
    TESK_FUZZ_CHECK(sample->right.size() == sample->left.size());
    TESK_FUZZ_CHECK(std::isfinite(sample->gain) && sample->gain >= 0.0f);
    TESK_FUZZ_CHECK(std::isfinite(sample->sampleRate) && sample->sampleRate > 0.0);
    TESK_FUZZ_CHECK(sample->rootNote == 60);
    for (size_t i = 0; i < sample->left.size(); ++i)
        TESK_FUZZ_CHECK(sample->left[i] != -32768 && sample->right[i] != -32768);
    return 0;
}
