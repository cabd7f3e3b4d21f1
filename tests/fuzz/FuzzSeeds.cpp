// Writes the seed corpora for the fuzz targets: real saved states, small WAV files of every layout
// the reader meets, byte strings that decode to ordinary playing, and streamed notes whose files
// change while they play. Usage: tesk-fuzz-seeds <folder>

#include "core/TeskPianoProcessor.h"
#include "support/ScratchDataFolders.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
void writeSeed(const juce::File& folder, const juce::String& name, const void* data, size_t size)
{
    folder.createDirectory();
    folder.getChildFile(name).replaceWithData(data, size);
}

void writeStateSeeds(const juce::File& folder)
{
    tesk::TeskPianoProcessor processor;
    for (int preset = 0; preset < processor.getNumPrograms(); ++preset)
    {
        processor.applyPreset(preset);
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        writeSeed(folder, "preset-" + juce::String(preset), state.getData(), state.getSize());
    }

    const char* const documents[]{
        R"(<TeskPianoParams presetIndex="25"><PARAM id="reverb" value="0.2"/></TeskPianoParams>)",
        R"(<TeskPianoParams><PARAM id="vol" value="-70"/><PARAM id="tune" value="99"/></TeskPianoParams>)",
        R"(<Other presetIndex="3"/>)",
    };
    int index = 0;
    for (const auto* text : documents)
    {
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(text), state);
        writeSeed(folder, "document-" + juce::String(index++), state.getData(), state.getSize());
    }
}

// Sound files of every common layout, in both containers the reader screens, some carrying the
// loops, cue points and broadcast text that sample editors write.
void writeSoundFileSeeds(const juce::File& folder)
{
    folder.createDirectory();
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::StringPairArray metadata;
    metadata.set("NumSampleLoops", "1");
    metadata.set("Loop0Start", "2");
    metadata.set("Loop0End", "8");
    metadata.set("NumCuePoints", "1");
    metadata.set("Cue0Identifier", "1");
    metadata.set("Cue0Offset", "3");
    metadata.set(juce::WavAudioFormat::bwavDescription, "a low hammer");

    const std::tuple<int, int, int> layouts[]{{1, 16, 20}, {2, 16, 64}, {2, 24, 12}, {1, 32, 9}, {3, 16, 16}};
    for (auto* format : { static_cast<juce::AudioFormat*>(&wav), static_cast<juce::AudioFormat*>(&aiff) })
        for (const bool withMetadata : { false, true })
            for (const auto& [channels, bits, frames] : layouts)
            {
                juce::AudioBuffer<float> sound(channels, frames);
                for (int channel = 0; channel < channels; ++channel)
                    for (int i = 0; i < frames; ++i)
                        sound.setSample(channel, i, std::sin(0.3f * static_cast<float>(i + channel)));

                const auto name = juce::String::formatted("%dch-%dbit-%d", channels, bits, frames)
                                  + (withMetadata ? "-metadata" : "") + format->getFileExtensions()[0];
                const auto file = folder.getChildFile(name);
                file.deleteFile();
                std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
                std::unique_ptr<juce::AudioFormatWriter> writer(format->createWriterFor(
                    stream.get(), 44100.0, static_cast<unsigned int>(channels), bits,
                    withMetadata ? metadata : juce::StringPairArray(), 0));
                if (writer == nullptr)
                {
                    file.deleteFile(); // a layout this container cannot hold
                    continue;
                }
                stream.release(); // the writer owns it now
                writer->writeFromAudioSampleBuffer(sound, 0, frames);
            }
}

// Short struck tones in each format the sample converter reads, at the set's rate and off it, mono
// and stereo, sized both odd and even so that the target takes each as a note and as a noise.
void writeRecordingSeeds(const juce::File& folder)
{
    folder.createDirectory();
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::OggVorbisAudioFormat ogg;
    const std::tuple<juce::AudioFormat*, double, int, int> layouts[]{
        {&wav, 48000.0, 2, 16},  {&wav, 44100.0, 1, 24}, {&aiff, 48000.0, 2, 16},
        {&aiff, 96000.0, 2, 24}, {&ogg, 48000.0, 2, 16}, {&ogg, 44100.0, 1, 16}};
    int index = 0;
    for (const auto& [format, rate, channels, bits] : layouts)
    {
        const int frames = static_cast<int>(rate * 0.08);
        juce::AudioBuffer<float> sound(channels, frames);
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < frames; ++i)
                sound.setSample(channel, i,
                                0.5f * std::exp(-40.0f * static_cast<float>(i) / static_cast<float>(rate)) *
                                    std::sin(0.05f * static_cast<float>(i + channel)));
        juce::MemoryBlock bytes;
        {
            auto stream = std::make_unique<juce::MemoryOutputStream>(bytes, false);
            std::unique_ptr<juce::AudioFormatWriter> writer(format->createWriterFor(
                stream.get(), rate, static_cast<unsigned int>(channels), bits, {}, 0));
            if (writer == nullptr)
                continue;
            stream.release(); // the writer owns it now, and completes the bytes when it goes
            writer->writeFromAudioSampleBuffer(sound, 0, frames);
        }
        const auto name = "recording-" + juce::String(index++) + format->getFileExtensions()[0];
        writeSeed(folder, name, bytes.getData(), bytes.getSize());
        // The same with one byte more, so that each is tried as a note and as a noise.
        bytes.append("\0", 1);
        writeSeed(folder, name + "-padded", bytes.getData(), bytes.getSize());
    }
}

// Compressed formats under a WAV file's name: the loader hands a file that is not a WAV or AIFF
// container to whichever reader takes it.
void writeCompressedSeeds(const juce::File& folder)
{
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::AudioBuffer<float> sound(2, 2000);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < sound.getNumSamples(); ++i)
            sound.setSample(channel, i, 0.5f * std::sin(0.05f * static_cast<float>(i + 7 * channel)));

    const std::pair<juce::AudioFormat*, const char*> formats[]{{&flac, "flac-named-wav.wav"},
                                                                {&ogg, "ogg-named-wav.wav"}};
    for (const auto& [format, name] : formats)
    {
        // The writer owns its stream and finishes the file when it is deleted; the bytes stay in
        // the block.
        juce::MemoryBlock bytes;
        auto stream = std::make_unique<juce::MemoryOutputStream>(bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer(format->createWriterFor(stream.get(), 44100.0, 2, 16, {}, 0));
        if (writer == nullptr)
            continue; // a JUCE built without this codec
        stream.release();
        writer->writeFromAudioSampleBuffer(sound, 0, sound.getNumSamples());
        writer.reset();
        writeSeed(folder, name, bytes.getData(), bytes.getSize());
    }
}

void writeProcessSeeds(const juce::File& folder)
{
    // rate choice, parameter-change count, preset flag, block size and channels, then 5-byte events
    // (position, status, two data bytes); the decoder reads from both ends, so these are rough.
    const std::vector<std::vector<uint8_t>> seeds{
        {1, 0, 0, 0x02, 0x00, 2, 0, 0x90, 60, 100, 50, 0, 0x80, 60, 0},
        {1, 0, 0, 0x01, 0x00, 2, 0, 0xb0, 64, 127, 10, 0, 0x90, 48, 90, 20, 0, 0x90, 52, 70, 200, 0, 0xb0, 64, 0},
        {0, 1, 0, 0x00, 0x40, 1, 0, 0xe0, 0, 0, 30, 0, 0xb0, 1, 127, 60, 0, 0xb0, 123, 0},
        // A note, then SysEx (a body length byte and its bytes) longer than a MidiMessage holds
        // inline, then the note's end.
        {1, 0, 0, 0x01, 0x00, 2, 0, 0x90, 60, 100, 5, 0, 0xf0, 20, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00,
         0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x4b, 0x4c, 0x4d, 0x4e, 0x4f, 80, 0,
         0x80, 60, 0},
    };
    int index = 0;
    for (const auto& seed : seeds)
        writeSeed(folder, "play-" + juce::String(index++), seed.data(), seed.size());
}
// The streamed voice's target (fuzz_stream.cpp): a mode byte (bit 0: real time; then what the files
// hold: as written, raw bytes, a tone), the render's length, the files' contents, then events of a
// block (two bytes) and a kind: a key with its velocity, or a change to a file with an offset and
// bytes of its own.
void writeStreamSeeds(const juce::File& folder)
{
    const auto twoBytes = [](std::vector<uint8_t>& to, int value)
    {
        to.push_back(uint8_t(value >> 8));
        to.push_back(uint8_t(value & 0xff));
    };
    // A kind byte meaning a change of this kind to this layer's file.
    const auto changeKind = [](int change, int layer)
    {
        for (int kind = 0; kind < 256; kind += 3)
            if ((kind / 3) % 5 == change && (kind / 16) % 2 == layer)
                return uint8_t(kind);
        return uint8_t(0);
    };
    const char* const changes[]{"cut-short", "extended", "rewritten", "replaced", "removed"};
    // In 4-byte steps, inside the part read after the change; a replacement keeps offset % 64 bytes
    // of the old header.
    const int offsets[]{60000, 0, 59000, 11, 0};
    const int sizes[]{0, 1000, 2000, 5000, 0};
    for (int content = 0; content < 3; ++content)
        for (const bool realTime : {false, true})
            for (int change = 0; change < 5; ++change)
            {
                if (content > 0 && change % 2 == 1)
                    continue;
                std::vector<uint8_t> seed{uint8_t((realTime ? 1 : 0) | content << 1)};
                twoBytes(seed, 250 - 64); // 250 blocks of 64 samples
                for (int layer = 0; layer < 2; ++layer)
                {
                    if (content == 1)
                    {
                        twoBytes(seed, 64);
                        for (int i = 0; i < 64; ++i)
                            seed.push_back(uint8_t(i * 37 + layer));
                    }
                    else if (content == 2)
                    {
                        twoBytes(seed, 220 * (layer + 1));
                        twoBytes(seed, 12000);
                    }
                }
                // Middle C, then the change while it plays (the frames past the first ring's worth,
                // 1.2 s in, are read only later).
                twoBytes(seed, 2);
                seed.insert(seed.end(), {2, 110});
                twoBytes(seed, 30);
                seed.push_back(changeKind(change, change % 2));
                twoBytes(seed, offsets[change]);
                seed.push_back(0);
                twoBytes(seed, sizes[change]);
                for (int i = 0; i < sizes[change]; ++i)
                    seed.push_back(uint8_t(0x40 + (i % 7)));
                writeSeed(folder,
                          juce::String("play-") + changes[change] + (realTime ? "-real-time" : "-offline") + "-content-"
                              + juce::String(content),
                          seed.data(), seed.size());
            }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: tesk-fuzz-seeds <folder>\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto scratch = tesk::test::useScratchDataFolders("tesk-fuzz-seeds-");

    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    writeStateSeeds(root.getChildFile("state"));
    writeSoundFileSeeds(root.getChildFile("wav"));
    writeCompressedSeeds(root.getChildFile("wav"));
    writeProcessSeeds(root.getChildFile("process"));
    writeRecordingSeeds(root.getChildFile("convert"));
    writeStreamSeeds(root.getChildFile("stream"));
    scratch.deleteRecursively();
    return 0;
}
