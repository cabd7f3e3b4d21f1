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

    // Two faults of JUCE's WAV metadata parsing are known and left alone here, since inputs that
    // carry those chunks would only rediscover them: it takes a cue chunk's size on trust (a few
    // bytes make it allocate and walk hundreds of megabytes of cue points), and it hands iXML and
    // axml chunks to its XML parser, which reads past the end of broken UTF-8.
    const auto contains = [data, size](const char* chunkId) {
        return std::search(data, data + size, chunkId, chunkId + 4) != data + size;
    };
    if (contains("cue ") || contains("iXML") || contains("axml"))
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
