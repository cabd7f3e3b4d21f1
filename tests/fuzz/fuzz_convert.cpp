// Runs arbitrary bytes through the sample converter's whole per-file pipeline (decode in any format
// the converter reads, filter, trim, store as 16-bit), as a note for odd sizes and as a noise for
// even ones. A file the converter refuses gives a ConversionError and nothing else; one it takes
// gives a sound the instrument can play, and no file makes converting take much memory or time,
// whatever its header claims.

#include "fuzz/FuzzSupport.h"
#include "core/ConversionError.h"
#include "core/SoundConversion.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto kind = size % 2 == 1 ? tesk::convert::SoundKind::note : tesk::convert::SoundKind::noise;
    std::shared_ptr<tesk::SampleBuffer> sound;
    try
    {
        sound = tesk::convert::convertRecording(data, size, kind, 1.0f);
    }
    catch (const tesk::convert::ConversionError&)
    {
        return 0;
    }

    TESK_FUZZ_CHECK(sound != nullptr);
    TESK_FUZZ_CHECK(sound->numSamples > 0);
    TESK_FUZZ_CHECK(sound->left.size() == static_cast<size_t>(sound->numSamples));
    TESK_FUZZ_CHECK(sound->right.size() == sound->left.size());
    TESK_FUZZ_CHECK(std::isfinite(sound->gain) && sound->gain > 0.0f);
    TESK_FUZZ_CHECK(sound->sampleRate == 48000.0);
    for (size_t i = 0; i < sound->left.size(); ++i)
        TESK_FUZZ_CHECK(sound->left[i] != -32768 && sound->right[i] != -32768);
    return 0;
}
