#include "samples/AudioChunksOnly.h"

#include <cstring>
#include <limits>
#include <optional>

namespace tesk
{

namespace
{
using Container = AudioChunksOnly::Container;

// Both containers are a 12-byte header (id, size, form type) followed by chunks of an id, a size
// and a payload padded to an even length. They differ in byte order and in their names.
struct Layout
{
    bool bigEndian;
    const char* formatId;
    const char* audioId;
    // The fixed fields every reader takes from the format chunk.
    juce::uint32 shortestFormat;
};

constexpr Layout wavLayout { false, "fmt ", "data", 16 };
constexpr Layout aiffLayout { true, "COMM", "SSND", 18 };

constexpr size_t headerBytes = 12;
constexpr size_t chunkHeaderBytes = 8;

bool hasId(const char* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

Container containerOf(const char* header)
{
    if ((hasId(header, "RIFF") || hasId(header, "RF64")) && hasId(header + 8, "WAVE"))
        return Container::wav;
    if (hasId(header, "FORM") && (hasId(header + 8, "AIFF") || hasId(header + 8, "AIFC")))
        return Container::aiff;
    return Container::other;
}

juce::uint32 sizeAt(const char* bytes, const Layout& layout)
{
    return layout.bigEndian ? juce::ByteOrder::bigEndianInt(bytes) : juce::ByteOrder::littleEndianInt(bytes);
}

struct Span
{
    size_t start;
    size_t size;
};

// The file with the format chunk first and the audio after it: readers that meet the audio
// before knowing the frame size cannot count its frames.
juce::MemoryBlock rebuild(const char* source, const Layout& layout, Span format, Span audio)
{
    const auto padded = [](size_t size) { return size + (size & 1); };
    const auto bodyBytes = 4 + chunkHeaderBytes + padded(format.size) + chunkHeaderBytes + padded(audio.size);

    juce::MemoryBlock rebuilt;
    rebuilt.ensureSize(chunkHeaderBytes + bodyBytes); // the audio is copied once, into its place
    {
        juce::MemoryOutputStream out(rebuilt, false);
        const auto writeSize = [&](size_t size) {
            const auto value = static_cast<int>(static_cast<juce::uint32>(size));
            layout.bigEndian ? out.writeIntBigEndian(value) : out.writeInt(value);
        };
        const auto writeChunk = [&](const char* id, Span span) {
            out.write(id, 4);
            writeSize(span.size);
            out.write(source + span.start, span.size);
            if ((span.size & 1) != 0)
                out.writeByte(0);
        };

        // An RF64 file keeps its sizes in a chunk of their own; what is left here fits plain RIFF.
        out.write(layout.bigEndian ? "FORM" : "RIFF", 4);
        writeSize(bodyBytes);
        out.write(source + 8, 4);
        writeChunk(layout.formatId, format);
        writeChunk(layout.audioId, audio);
    } // the stream trims the block to what was written
    return rebuilt;
}

// Walks the chunks until both the format and the audio are found. The audio may run past the end
// of the file (a recording cut short, or an RF64 file whose real size sits elsewhere): it keeps
// what is there. Any other chunk that claims more than the file holds ends the walk.
juce::MemoryBlock keepFormatAndAudio(const juce::MemoryBlock& file, const Layout& layout)
{
    const auto* bytes = static_cast<const char*>(file.getData());
    const size_t total = file.getSize();
    std::optional<Span> format, audio;

    for (size_t position = headerBytes; position + chunkHeaderBytes <= total && !(format && audio);)
    {
        const char* id = bytes + position;
        const size_t claimed = sizeAt(id + 4, layout);
        const size_t payload = position + chunkHeaderBytes;
        const size_t present = total - payload;

        if (hasId(id, layout.audioId) && !audio)
            audio = Span { payload, juce::jmin(claimed, present) };
        else if (hasId(id, layout.formatId) && !format)
        {
            if (claimed < layout.shortestFormat || claimed > present)
                return {};
            format = Span { payload, claimed };
        }

        if (claimed > present)
            break;
        position = payload + claimed + (claimed & 1);
    }

    if (!format || !audio)
        return {};
    return rebuild(bytes, layout, *format, *audio);
}
} // namespace

AudioChunksOnly screenAudioChunks(const juce::MemoryBlock& bytes)
{
    AudioChunksOnly result;
    if (bytes.getSize() < headerBytes || bytes.getSize() > size_t(std::numeric_limits<int>::max()))
        return result;
    result.container = containerOf(static_cast<const char*>(bytes.getData()));
    if (result.container != Container::other)
        result.file = keepFormatAndAudio(bytes, result.container == Container::wav ? wavLayout : aiffLayout);
    return result;
}

AudioChunksOnly readAudioChunksOnly(const juce::File& file)
{
    AudioChunksOnly result;
    {
        juce::FileInputStream in(file);
        char header[headerBytes] {};
        if (!in.openedOk() || in.read(header, int(headerBytes)) != int(headerBytes))
            return result;
        result.container = containerOf(header);
    }
    if (result.container == Container::other)
        return result;

    // Frames are counted in an int: a larger file could never become a buffer.
    juce::MemoryBlock bytes;
    if (file.getSize() > std::numeric_limits<int>::max() || !file.loadFileAsData(bytes))
        return result;

    result.file = keepFormatAndAudio(bytes, result.container == Container::wav ? wavLayout : aiffLayout);
    return result;
}

} // namespace tesk
