// One recording's bytes through the whole per-file pipeline: a usable sound, or a ConversionError
// that says what is wrong, never a huge read for a header that lies.

#include "ConvertFixtures.h"

#include "core/AudioFileOutput.h"
#include "core/ConversionError.h"
#include "core/SoundConversion.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tesk::convert
{
namespace
{
juce::MemoryBlock fileBytes(juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double rate)
{
    test::ScopedTempFolder folder;
    const auto file = folder / ("sound" + format.getFileExtensions()[0]);
    writeAudioFile(format, file, audio, rate, 16);
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

TEST(SoundConversion, AGoodRecordingBecomesAFullScaleSoundAtItsLevel)
{
    juce::WavAudioFormat wav;
    const auto bytes = fileBytes(wav, test::makeStruckTone(0.6, 0.05, 0.25f, 0.05, 44100.0), 44100.0);
    const auto sound = convertRecording(bytes.getData(), bytes.getSize(), SoundKind::note, 2.0f);
    ASSERT_NE(sound, nullptr);
    EXPECT_DOUBLE_EQ(sound->sampleRate, 48000.0);
    int largest = 0;
    for (size_t i = 0; i < sound->left.size(); ++i)
        largest = std::max({largest, std::abs(int(sound->left[i])), std::abs(int(sound->right[i]))});
    EXPECT_EQ(largest, sampleFullScale);
    // Twice the recording's peak; the rumble filter moves it by a fraction of a decibel.
    EXPECT_NEAR(juce::Decibels::gainToDecibels(sound->gain * float(sampleFullScale)),
                juce::Decibels::gainToDecibels(0.5f), 0.75f);
}

TEST(SoundConversion, BrokenOrLyingRecordingsAreRefusedWithTheReason)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    const auto tone = test::makeStruckTone(0.3, 0.01, 0.5f, 0.03);
    const auto wavBytes = fileBytes(wav, tone, 48000.0);
    const auto aiffBytes = fileBytes(aiff, tone, 48000.0);

    // Overwrites big-endian fields of the AIFF file's chunks: in COMM, the channel count 8 bytes
    // after the chunk's id and the frame count 10 after; in SSND, the chunk's size 4 after.
    const auto patchedAiff =
        [&aiffBytes](std::initializer_list<std::tuple<const char*, int, juce::uint32, int>> fields)
    {
        juce::MemoryBlock bytes(aiffBytes);
        for (const auto& [chunk, offset, value, width] : fields)
        {
            const auto* data = static_cast<const char*>(bytes.getData());
            const auto* found = std::search(data, data + bytes.getSize(), chunk, chunk + 4);
            const auto at = size_t(found - data) + size_t(offset);
            for (int byte = 0; byte < width; ++byte)
                bytes[at + size_t(byte)] = char((value >> (8 * (width - 1 - byte))) & 0xff);
        }
        return bytes;
    };
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        SoundKind kind;
        const char* reason;
    } cases[] = {
        {"not audio", juce::MemoryBlock("no recording here", 17), SoundKind::noise, "not a recording"},
        {"a WAV file cut short", juce::MemoryBlock(wavBytes.getData(), wavBytes.getSize() / 2),
         SoundKind::noise, "truncated"},
        {"15106 channels", patchedAiff({{"COMM", 8, 15106, 2}}), SoundKind::noise, "channel count"},
        // Within the longest recording's 300 s, but no file of 58 KB holds 3.5 minutes: the reader
        // sees only the audio present, short of what the header promises.
        {"ten million frames in 58 KB", patchedAiff({{"COMM", 10, 10000000, 4}, {"SSND", 4, 0x7ffffff0, 4}}),
         SoundKind::noise, "truncated"},
        {"an hour", patchedAiff({{"COMM", 10, 172800000, 4}, {"SSND", 4, 0x7ffffff0, 4}}), SoundKind::noise,
         "truncated"},
        // Frames of 5764 bytes: JUCE's reader would loop forever (its copy buffer holds 5760).
        {"a sample size of 23056 bits", patchedAiff({{"COMM", 14, 23056, 2}}), SoundKind::noise, "sample size"},
        // Few enough frames per byte to pass as compressed, but an AIFF file holds them all.
        {"100000 frames in 58 KB of AIFF", patchedAiff({{"COMM", 10, 100000, 4}, {"SSND", 4, 0x7ffffff0, 4}}),
         SoundKind::noise, "truncated"},
        {"a note cut off while it sounds", fileBytes(wav, test::makeStruckTone(0.3, 0.0, 0.5f, 1.0), 48000.0),
         SoundKind::note, "still sounding"},
    };
    for (const auto& broken : cases)
    {
        SCOPED_TRACE(broken.what);
        try
        {
            convertRecording(broken.bytes.getData(), broken.bytes.getSize(), broken.kind, 1.0f);
            ADD_FAILURE() << "converted";
        }
        catch (const ConversionError& error)
        {
            EXPECT_TRUE(juce::String(error.what()).contains(broken.reason)) << error.what();
        }
    }
}

} // namespace
} // namespace tesk::convert
