// Sample files carry more than sound: loops, cue points, markers, broadcast text. None of it is
// used, and JUCE's readers trust the sizes and counts written there, so a file's metadata must
// never change what is loaded, however it is laid out or however much it lies.

#include "SampleTestSupport.h"

#include "samples/AudioChunksOnly.h"
#include "samples/WavSampleLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using tesk::test::ScopedTempFolder;

// Builds container files byte by byte, in either byte order.
class FileBytes
{
public:
    explicit FileBytes(bool bigEndianOrder) : bigEndian(bigEndianOrder) {}

    FileBytes& text(const std::string& s) { bytes += s; return *this; }

    FileBytes& u16(uint32_t v)
    {
        const char lo = char(v & 0xff), hi = char((v >> 8) & 0xff);
        bytes += bigEndian ? std::string { hi, lo } : std::string { lo, hi };
        return *this;
    }

    FileBytes& u32(uint32_t v)
    {
        return bigEndian ? u16(v >> 16).u16(v & 0xffff) : u16(v & 0xffff).u16(v >> 16);
    }

    // A chunk whose size field says `claimed` (by default the payload's true size).
    FileBytes& chunk(const char* id, const std::string& payload, int64_t claimed = -1)
    {
        text(id).u32(uint32_t(claimed < 0 ? int64_t(payload.size()) : claimed)).text(payload);
        if (claimed < 0 && payload.size() % 2 == 1)
            bytes += '\0';
        return *this;
    }

    std::string bytes;

private:
    bool bigEndian;
};

constexpr int frames = 64;

// Mono 16-bit at 48 kHz, a ramp with a peak of 6400 at its last frame.
int16_t frameValue(int i) { return int16_t(100 * (i + 1)); }

std::string wavFormat() { return FileBytes(false).u16(1).u16(1).u32(48000).u32(96000).u16(2).u16(16).bytes; }

std::string wavAudio()
{
    FileBytes audio(false);
    for (int i = 0; i < frames; ++i)
        audio.u16(uint16_t(frameValue(i)));
    return audio.bytes;
}

std::string aiffFormat()
{
    // 48000 as an 80-bit extended float: exponent 0x400e, mantissa 0xbb80 followed by zeros.
    return FileBytes(true).u16(1).u32(frames).u16(16).u16(0x400e).u32(0xbb800000).u32(0).bytes;
}

std::string aiffAudio()
{
    FileBytes audio(true);
    audio.u32(0).u32(0); // offset and block size
    for (int i = 0; i < frames; ++i)
        audio.u16(uint16_t(frameValue(i)));
    return audio.bytes;
}

std::string riff(const char* id, const std::string& chunks)
{
    return FileBytes(false).text(id).u32(uint32_t(chunks.size() + 4)).text("WAVE").text(chunks).bytes;
}

std::string form(const std::string& chunks)
{
    return FileBytes(true).text("FORM").u32(uint32_t(chunks.size() + 4)).text("AIFF").text(chunks).bytes;
}

// A sample-loop chunk claiming hundreds of millions of loops, a cue chunk claiming two billion cue
// points, and iXML text that stops in the middle of a UTF-8 sequence.
std::string lyingSampleLoops()
{
    const auto loops = FileBytes(false).text(std::string(28, '\0')).u32(0x7fffffff).u32(0).bytes;
    return FileBytes(false).chunk("smpl", loops, 0x4b4e554a).bytes;
}
std::string lyingCuePoints() { return FileBytes(false).chunk("cue ", FileBytes(false).u32(0x7fffffff).bytes).bytes; }
std::string brokenIxml() { return FileBytes(false).chunk("iXML", "<BWFXML><NOTE>\xe2\x82").bytes; }

struct MetadataChunksTest : ::testing::Test
{
    ScopedTempFolder folder;
    juce::AudioFormatManager formats;

    MetadataChunksTest() { formats.registerBasicFormats(); }

    std::shared_ptr<tesk::SampleBuffer> load(const char* name, const std::string& bytes)
    {
        const auto file = folder / name;
        file.replaceWithData(bytes.data(), bytes.size());
        return tesk::loadWavSample(formats, file, 60);
    }
};

void expectTheRamp(const std::shared_ptr<tesk::SampleBuffer>& sample)
{
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->sampleRate, 48000.0);
    ASSERT_EQ(sample->numSamples, frames);
    // 16-bit values decode as value / 32768.
    const float peak = float(frameValue(frames - 1)) / 32768.0f;
    EXPECT_FLOAT_EQ(sample->gain, peak / 32767.0f);
    const float scale = 32767.0f / peak;
    for (int i = 0; i < frames; ++i)
    {
        const auto expected = std::round(float(frameValue(i)) / 32768.0f * scale);
        ASSERT_EQ(sample->left[size_t(i)], expected) << "frame " << i;
        ASSERT_EQ(sample->right[size_t(i)], sample->left[size_t(i)]) << "frame " << i;
    }
}

TEST_F(MetadataChunksTest, LyingMetadataLeavesTheSoundAsItIs)
{
    const std::string format = FileBytes(false).chunk("fmt ", wavFormat()).bytes;
    const std::string audio = FileBytes(false).chunk("data", wavAudio()).bytes;
    const std::string aiffChunks = FileBytes(true).chunk("COMM", aiffFormat()).chunk("SSND", aiffAudio()).bytes;

    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "plain.wav", riff("RIFF", format + audio) },
        { "loops-after.wav", riff("RIFF", format + audio + lyingSampleLoops()) },
        { "cues-between.wav", riff("RIFF", format + lyingCuePoints() + audio) },
        { "ixml-first.wav", riff("RIFF", brokenIxml() + format + audio) },
        { "audio-first.wav", riff("RIFF", audio + format) },
        // An odd-sized chunk is padded to an even length before the next one.
        { "odd-chunk.wav", riff("RIFF", FileBytes(false).chunk("LIST", "odd").bytes + format + audio) },
        // RF64 keeps the real sizes in a chunk of their own and writes 0xffffffff elsewhere.
        { "rf64.wav", riff("RF64", FileBytes(false).chunk("ds64", std::string(28, '\0')).bytes + format
                                       + FileBytes(false).chunk("data", wavAudio(), 0xffffffff).bytes) },
        { "plain.aiff", form(aiffChunks) },
        { "instrument-after.aiff", form(aiffChunks + FileBytes(true).chunk("INST", std::string(20, '\x7f'), 0xfffffff0).bytes) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectTheRamp(load(c.name, c.bytes));
    }
}

TEST_F(MetadataChunksTest, AContainerWithoutFormatOrAudioIsDamaged)
{
    const std::string format = FileBytes(false).chunk("fmt ", wavFormat()).bytes;
    const std::string audio = FileBytes(false).chunk("data", wavAudio()).bytes;

    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "no-format.wav", riff("RIFF", audio) },
        { "no-audio.wav", riff("RIFF", format) },
        { "short-format.wav", riff("RIFF", FileBytes(false).chunk("fmt ", wavFormat().substr(0, 14)).bytes + audio) },
        { "format-past-the-end.wav", riff("RIFF", FileBytes(false).chunk("fmt ", wavFormat(), 4000).bytes) },
        // A chunk that claims more than the file holds hides whatever follows it.
        { "format-behind-a-lie.wav", riff("RIFF", lyingSampleLoops() + format + audio) },
        { "header-only.wav", riff("RIFF", "") },
        // The reader is chosen by the file name, and the WAV reader does not read AIFF.
        { "aiff-named-wav.wav", form(FileBytes(true).chunk("COMM", aiffFormat()).chunk("SSND", aiffAudio()).bytes) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load(c.name, c.bytes), nullptr);
    }
}

TEST_F(MetadataChunksTest, TheReaderSeesOnlyFormatThenAudio)
{
    const auto file = folder / "busy.wav";
    const auto bytes = riff("RIFF", brokenIxml() + FileBytes(false).chunk("data", wavAudio()).bytes + lyingCuePoints()
                                        + FileBytes(false).chunk("fmt ", wavFormat()).bytes + lyingSampleLoops());
    file.replaceWithData(bytes.data(), bytes.size());

    const auto screened = tesk::readAudioChunksOnly(file);
    EXPECT_EQ(screened.container, tesk::AudioChunksOnly::Container::wav);
    const std::string rebuilt(static_cast<const char*>(screened.file.getData()), screened.file.getSize());
    EXPECT_EQ(rebuilt, riff("RIFF", FileBytes(false).chunk("fmt ", wavFormat()).chunk("data", wavAudio()).bytes));
}

TEST_F(MetadataChunksTest, OtherKindsOfFileAreLeftToTheirReaders)
{
    const auto file = folder / "words.txt";
    file.replaceWithText("RIFF and FORM, but not at the start");
    const auto screened = tesk::readAudioChunksOnly(file);
    EXPECT_EQ(screened.container, tesk::AudioChunksOnly::Container::other);
    EXPECT_TRUE(screened.file.isEmpty()) << "nothing past the header is read";
}

} // namespace
