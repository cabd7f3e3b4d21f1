/*
 * Tests tesk::loadWavSample on files written into a per-test temporary folder. Each LoaderTest
 * registers JUCE's basic formats. load passes the manager and a path to the loader, and decode
 * reads the same file with JUCE's own reader, so expectStoredFrom can check the stored int16
 * steps, gain and length against what the decoder delivers. Other tests patch header or sample
 * bytes through WavBytes to build damaged files that the loader must refuse, or must load without
 * claiming frames the file lacks.
 */
#include "SampleTestSupport.h"

#include "samples/WavSampleLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using tesk::test::ScopedTempFolder;
using tesk::test::writeWav;

std::vector<float> sine(int frames, float level, float radiansPerFrame)
{
    std::vector<float> v(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[size_t(i)] = level * std::sin(radiansPerFrame * float(i) + 0.3f);
    return v;
}

struct LoaderTest : ::testing::Test
{
    ScopedTempFolder folder;
    juce::AudioFormatManager formats;

    // Formats must be registered before any load or decode.
    LoaderTest() { formats.registerBasicFormats(); }

    std::shared_ptr<tesk::SampleBuffer> load(const char* name, int rootNote = 64)
    {
        // Looks the name up in this test's temporary folder; rootNote defaults to 64.
        return tesk::loadWavSample(formats, folder / name, rootNote);
    }

    // The file's channels as the decoder delivers them (integer files are quantised on writing).
    std::vector<std::vector<float>> decode(const char* name)
    {
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(folder / name));
        const int frames = int(reader->lengthInSamples);
        juce::AudioBuffer<float> buffer(int(reader->numChannels), frames);
        reader->read(&buffer, 0, frames, 0, true, true);
        std::vector<std::vector<float>> channels;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            channels.emplace_back(buffer.getReadPointer(c), buffer.getReadPointer(c) + frames);
        return channels;
    }
};

// What the buffer must hold for a given decoded channel pair: values scaled so the peak of both
// channels lands on 32767, rounded half away from zero.
void expectStoredFrom(const tesk::SampleBuffer& buffer, const std::vector<float>& left,
                      const std::vector<float>& right, float peak)
{
    ASSERT_EQ(buffer.numSamples, int(left.size()));
    ASSERT_EQ(buffer.left.size(), left.size());
    ASSERT_EQ(buffer.right.size(), right.size());
    // Gain is the peak per step, so a stored step times gain gives back the decoded value.
    EXPECT_FLOAT_EQ(buffer.gain, peak / 32767.0f);
    const float scale = 32767.0f / peak;
    for (size_t i = 0; i < left.size(); ++i)
    {
        // std::round rounds halves away from zero, the rule the stored steps must follow.
        ASSERT_EQ(buffer.left[i], std::round(left[i] * scale)) << "left frame " << i;
        ASSERT_EQ(buffer.right[i], std::round(right[i] * scale)) << "right frame " << i;
    }
}

struct FormatCase
{
    const char* name;
    int channels;
    int bits;
    double rate;
};

TEST_F(LoaderTest, DecodesEveryCommonLayoutIntoNormalisedSteps)
{
    const FormatCase cases[] = {
        { "mono16.wav", 1, 16, 48000.0 },    { "stereo16.wav", 2, 16, 48000.0 },
        { "stereo24.wav", 2, 24, 44100.0 },  { "stereoFloat.wav", 2, 32, 96000.0 },
        { "threeFloat.wav", 3, 32, 48000.0 }, { "three16.wav", 3, 16, 44100.0 },
        { "mono24at44k.wav", 1, 24, 44100.0 },
    };
    constexpr int frames = 1000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each channel differs; the third is the loudest and must not count.
        std::vector<std::vector<float>> data{ sine(frames, 0.4f, 0.05f), sine(frames, 0.55f, 0.031f),
                                              sine(frames, 0.9f, 0.02f) };
        // Keeps only as many channels as the layout has.
        data.resize(size_t(c.channels));
        writeWav(folder / c.name, data, c.rate, c.bits);

        const auto buffer = load(c.name, 33);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->sampleRate, c.rate);
        EXPECT_EQ(buffer->rootNote, 33);

        const auto decoded = decode(c.name);
        ASSERT_EQ(decoded.size(), size_t(c.channels));
        const auto& left = decoded[0];
        // A mono file fills both sides from its one channel.
        const auto& right = c.channels > 1 ? decoded[1] : decoded[0];
        float peak = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
            peak = std::max({ peak, std::abs(left[i]), std::abs(right[i]) });
        expectStoredFrom(*buffer, left, right, peak);

        // The level comes from the first two channels only: 0.55 on the right, 0.4 when mono.
        const float writtenPeak = c.channels > 1 ? 0.55f : 0.4f;
        // The tolerance covers integer quantisation and a sampled sine that misses the exact crest
        // of 0.55 or 0.4.
        EXPECT_NEAR(buffer->gain * 32767.0f, writtenPeak, 2.0e-4f);
        if (c.bits == 32)
        {
            // 32-bit files hold floats, so the decoder returns the written values unchanged.
            EXPECT_EQ(left, data[0]);
        }

        int largest = 0;
        for (int i = 0; i < buffer->numSamples; ++i)
            largest = std::max({ largest, std::abs(int(buffer->left[size_t(i)])),
                                 std::abs(int(buffer->right[size_t(i)])) });
        EXPECT_EQ(largest, 32767);
        if (c.channels == 1)
        {
            EXPECT_EQ(buffer->left, buffer->right);
        }
    }
}

TEST_F(LoaderTest, SilenceAndFullScaleKeepTheirLevel)
{
    writeWav(folder / "silent.wav", { std::vector<float>(500, 0.0f) }, 48000.0, 16);
    const auto silent = load("silent.wav");
    ASSERT_NE(silent, nullptr);
    // Silence stores zeros with the peak taken as 1e-6, so the gain never drops to zero.
    EXPECT_FLOAT_EQ(silent->gain, 1.0e-6f / 32767.0f);
    EXPECT_EQ(silent->left, std::vector<int16_t>(500, 0));
    EXPECT_EQ(silent->right, std::vector<int16_t>(500, 0));

    const std::vector<float> extremes{ 1.0f, -1.0f, 0.5f, -0.5f, 0.0f, 1.0f, -1.0f, 0.25f, -0.25f, 0.0f };
    writeWav(folder / "fullscale.wav", { extremes, extremes }, 48000.0, 32);
    const auto full = load("fullscale.wav");
    ASSERT_NE(full, nullptr);
    EXPECT_FLOAT_EQ(full->gain, 1.0f / 32767.0f);
    // 0.5 × 32767 = 16383.5 rounds to 16384, and 0.25 × 32767 = 8191.75 gives 8192.
    const std::vector<int16_t> expected{ 32767, -32767, 16384, -16384, 0, 32767, -32767, 8192, -8192, 0 };
    EXPECT_EQ(full->left, expected);
    EXPECT_EQ(full->right, expected);
}

TEST_F(LoaderTest, NineFramesAreEnoughAndEightAreNot)
{
    for (const int frames : { 8, 9 })
    {
        SCOPED_TRACE(frames);
        const auto name = juce::String(frames) + "frames.wav";
        writeWav(folder / name.toRawUTF8(), { sine(frames, 0.5f, 0.4f) }, 48000.0, 16);
        const auto buffer = load(name.toRawUTF8());
        // Nine frames is the shortest file kept; eight give null.
        if (frames == 8)
        {
            EXPECT_EQ(buffer, nullptr);
        }
        else
        {
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->numSamples, 9);
        }
    }
}

TEST_F(LoaderTest, UnusableFilesGiveNothing)
{
    // A RIFF header that ends before any format chunk.
    const char truncatedHeader[] = "RIFF\x04\x00\x00\x00WAVE";
    (folder / "damaged.wav").replaceWithData(truncatedHeader, sizeof(truncatedHeader) - 1);
    (folder / "text.wav").replaceWithText("not audio at all, just words in a file named like one");
    (folder / "directory.wav").createDirectory();
    writeWav(folder / "real.wav", { sine(100, 0.5f, 0.1f) }, 48000.0, 16);
    (folder / "real.wav").copyFileTo(folder / "real.unknownformat");

    // Damaged or plain-text files, a directory, a missing file and valid WAV data under an
    // unrecognised extension must each give null.
    for (const char* name : { "damaged.wav", "text.wav", "directory.wav", "missing.wav", "real.unknownformat" })
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(load(name), nullptr);
    }
    // The control: the same data named .wav loads.
    EXPECT_NE(load("real.wav"), nullptr);
}

// The bytes of a file, with a way to patch the little-endian fields of its chunks.
struct WavBytes
{
    juce::MemoryBlock bytes;

    explicit WavBytes(const juce::File& file) { file.loadFileAsData(bytes); }

    size_t chunk(const char* id) const
    {
        const auto* data = static_cast<const char*>(bytes.getData());
        // Starts after the 12-byte RIFF header and compares four bytes at every offset rather than
        // walking chunks, so the first match anywhere wins.
        for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
            if (std::memcmp(data + i, id, 4) == 0)
                return i;
        ADD_FAILURE() << "no " << id << " chunk";
        // Marks the test failed and returns 0, an offset inside the RIFF header.
        return 0;
    }

    // Overwrites four bytes in place; the file's size does not change.
    void put32(size_t offset, uint32_t value) { bytes.copyFrom(&value, int(offset), 4); }
    void save(const juce::File& file) const { file.replaceWithData(bytes.getData(), bytes.getSize()); }
};

TEST_F(LoaderTest, DamagedHeadersNeverClaimMoreThanTheFileHolds)
{
    writeWav(folder / "real.wav", { sine(100, 0.5f, 0.1f) }, 48000.0, 16);

    // A data chunk that claims about a billion frames, and a file cut short by 40 frames.
    WavBytes huge(folder / "real.wav");
    // The data chunk's size field lies four bytes past its id.
    huge.put32(huge.chunk("data") + 4, 0x7ffffff0u);
    huge.save(folder / "huge-claim.wav");

    WavBytes cut(folder / "real.wav");
    // 80 bytes of 16-bit mono are 40 frames.
    cut.bytes.setSize(cut.bytes.getSize() - 80);
    cut.save(folder / "cut-short.wav");

    const auto claimed = load("huge-claim.wav");
    ASSERT_NE(claimed, nullptr);
    const auto bytesOnDisk = (folder / "huge-claim.wav").getSize();
    // At two bytes per 16-bit mono frame, the file's size bounds the frame count.
    EXPECT_LE(claimed->numSamples, bytesOnDisk / 2) << "16-bit mono frames beyond the file's bytes are not invented";
    // The 100 real frames must still be there.
    EXPECT_GE(claimed->numSamples, 100);

    EXPECT_NE(load("cut-short.wav"), nullptr) << "a truncated file still plays what it has";
}

TEST_F(LoaderTest, NonNumbersImpossibleChannelCountsAndUnplayableRatesMakeAFileUnusable)
{
    writeWav(folder / "float.wav", { sine(64, 0.5f, 0.1f) }, 48000.0, 32);

    WavBytes withNaN(folder / "float.wav");
    // The samples start 8 bytes past the id, so 4 × 10 overwrites the eleventh float with the
    // pattern saved as nan.wav.
    withNaN.put32(withNaN.chunk("data") + 8 + 4 * 10, 0x7fc00000u);
    withNaN.save(folder / "nan.wav");

    WavBytes withInfinity(folder / "float.wav");
    withInfinity.put32(withInfinity.chunk("data") + 8 + 4 * 20, 0x7f800000u);
    withInfinity.save(folder / "infinity.wav");

    WavBytes noRate(folder / "float.wav");
    // In the fmt chunk, after its 8-byte header, come the 2-byte format tag, the 2-byte channel
    // count at +10 and the 4-byte sample rate at +12; this zeroes the rate.
    noRate.put32(noRate.chunk("fmt ") + 12, 0u);
    noRate.save(folder / "no-rate.wav");

    WavBytes noChannels(folder / "float.wav");
    // Zeroes both bytes of the channel count.
    noChannels.bytes[noChannels.chunk("fmt ") + 10] = 0;
    noChannels.bytes[noChannels.chunk("fmt ") + 11] = 0;
    noChannels.save(folder / "no-channels.wav");

    WavBytes manyChannels(folder / "float.wav");
    // Writes a channel count far beyond any layout, the one the file name gives.
    manyChannels.bytes[manyChannels.chunk("fmt ") + 10] = char(0x44);
    manyChannels.bytes[manyChannels.chunk("fmt ") + 11] = char(0xac);
    manyChannels.save(folder / "44100-channels.wav");

    // The unpatched file loads, so each refusal below comes from its one patched field.
    EXPECT_NE(load("float.wav"), nullptr);
    for (const char* name : { "nan.wav", "infinity.wav", "no-rate.wav", "no-channels.wav", "44100-channels.wav" })
        EXPECT_EQ(load(name), nullptr) << name;
}

// JUCE's readers copy whole frames through a 5760-byte buffer: an AIFF header claiming frames of
// 5764 bytes (two channels of 23056 bits) would make the read loop forever. Such a file is damaged,
// under its own extension or named like the set's WAV files.
TEST_F(LoaderTest, FramesTooLargeForTheReaderMakeAFileUnusableAtOnce)
{
    // The fuzz target's regression seed (tests/fuzz/seeds/wav).
    const auto seed = juce::File(TESK_TEST_FIXTURES).getParentDirectory().getParentDirectory().getChildFile(
        "fuzz/seeds/wav/aiff-frames-of-5764-bytes");
    ASSERT_TRUE(seed.existsAsFile()) << seed.getFullPathName();
    // The same bytes are saved under both names, so rejection must come from the header, not from
    // the extension alone.
    ASSERT_TRUE(seed.copyFileTo(folder / "huge-frames.aiff"));
    ASSERT_TRUE(seed.copyFileTo(folder / "huge-frames.wav"));
    EXPECT_EQ(load("huge-frames.aiff"), nullptr);
    EXPECT_EQ(load("huge-frames.wav"), nullptr);
}

} // namespace
