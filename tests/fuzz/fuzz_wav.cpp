// Reads arbitrary file contents as a sample, named like an AIFF file when it starts like one and
// like a WAV file otherwise. A file the reader cannot use gives nothing; one it can use gives a
// buffer that keeps every promise the engine relies on, and no file makes loading take much
// memory or time, whatever its metadata claims.

#include "fuzz/FuzzSupport.h"
#include "samples/WavSampleLoader.h"

#include <cstring>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto formats = [] {
        auto manager = std::make_unique<juce::AudioFormatManager>();
        manager->registerBasicFormats();
        return manager;
    }();
    static const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory);
    static const auto wavFile = folder.getChildFile("tesk-fuzz-" + juce::String(getpid()) + ".wav");
    static const auto aiffFile = wavFile.withFileExtension("aiff");

    const bool looksLikeAiff = size >= 4 && std::memcmp(data, "FORM", 4) == 0;
    const auto& file = looksLikeAiff ? aiffFile : wavFile;
    {
        // Overwritten in place: faster than replaceWithData's temporary file and rename.
        juce::FileOutputStream out(file);
        out.setPosition(0);
        out.truncate();
        out.write(data, size);
    }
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
