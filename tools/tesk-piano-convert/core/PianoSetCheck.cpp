/*
 * Checks a converted set folder and returns one text line per fault instead of stopping at the
 * first. checkPianoSet takes the layer count from the note file names and checks levels.txt (read
 * through SetLevels as the instrument reads it) and CREDITS.txt. It then opens every file setFiles
 * expects and checks its format and its levels line; for notes it also checks the onset and that
 * all layers of a root share one length.
 */
#include "PianoSetCheck.h"

#include "Recording.h"
#include "SetLayout.h"
#include "samples/SetLevels.h"
#include "SoundShaping.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

namespace tesk::convert
{

namespace
{
// 1 ms, and the most a layer is delayed to line up with its louder neighbour.
constexpr int onsetToleranceFrames = int(setSampleRate / 1000.0) + longestDelayFrames;

// One expected file of the set; a nonzero root marks a note, which also gets the onset and length
// checks.
struct SetFile
{
    juce::String name;
    int root = 0; // 0 for every sound but the notes
};

// Expected order: the notes root by root with each root's layers 1 to `layers`, then one release
// per key, the hammers and the pedals.
std::vector<SetFile> setFiles(int layers)
{
    std::vector<SetFile> files;
    for (int index = 0; index < sampledRootCount; ++index)
        for (int layer = 1; layer <= layers; ++layer)
            files.push_back({noteFileName(sampledRoot(index), layer), sampledRoot(index)});
    for (int key = lowestKey; key <= highestKey; ++key)
        files.push_back({releaseFileName(key)});
    for (int hammer = 1; hammer <= hammerSampleCount; ++hammer)
        files.push_back({hammerFileName(hammer)});
    for (const auto* pedal : pedalFileNames)
        files.push_back({pedal});
    return files;
}

// The faults of one file's format; empty when it is 16-bit PCM stereo at 48 kHz.
juce::StringArray formatFaults(const juce::AudioFormatReader& reader)
{
    juce::StringArray faults;
    // A tolerance of 0.5 Hz lets a rate stored as a fraction pass; a 44100 Hz file reports "44100
    // Hz, not 48000 Hz".
    if (std::abs(reader.sampleRate - setSampleRate) > 0.5)
        faults.add(juce::String(reader.sampleRate) + " Hz, not 48000 Hz");
    // Rejects any other depth and 16-bit float as well; a 32-bit float file reports "32-bit float,
    // not 16-bit PCM".
    if (reader.bitsPerSample != 16 || reader.usesFloatingPointData)
        faults.add(juce::String(int(reader.bitsPerSample)) +
                   (reader.usesFloatingPointData ? "-bit float" : "-bit") + ", not 16-bit PCM");
    if (reader.numChannels != 2)
        faults.add(juce::String(int(reader.numChannels)) + " channels, not 2");
    return faults;
}
} // namespace

// Takes the number after the last "_v" of each note file, so note_060_v12.wav counts as 12; gaps
// below the highest number surface later as missing files.
int countSetLayers(const juce::File& folder)
{
    int layers = 0;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "note_*_v*.wav"))
        layers = std::max(
            layers,
            file.getFileNameWithoutExtension().fromLastOccurrenceOf("_v", false, false).getIntValue());
    return layers;
}

juce::StringArray checkPianoSet(const juce::File& folder, int expectedLayers)
{
    juce::StringArray faults;
    const int layers = countSetLayers(folder);
    // When a layer count is expected, only a mismatch with it is reported; otherwise the count
    // must lie from fewestSetLayers to recordedLayers.
    if (expectedLayers != 0 && layers != expectedLayers)
        faults.add("note_*: " + juce::String(layers) + " layers, expected " + juce::String(expectedLayers));
    else if (layers < fewestSetLayers || layers > recordedLayers)
        faults.add("note_*: " + juce::String(layers) + " layers, expected 2 to 16");

    // Read as the instrument reads it, so a line it would skip counts as missing.
    const auto levelsFile = folder.getChildFile(SetLevels::fileName);
    // Levels are read even when the file is absent, but lines are only checked when it exists, so
    // a missing levels.txt gives one fault instead of one per sound.
    const auto levels = SetLevels::readFrom(folder);
    if (!levelsFile.existsAsFile())
        faults.add(juce::String(SetLevels::fileName) + ": missing");
    if (!folder.getChildFile("CREDITS.txt").existsAsFile())
        faults.add("CREDITS.txt: missing");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::map<int, juce::int64> rootLength;
    // The count is clamped, so a folder with no note files is still checked for the full list of
    // fewestSetLayers layers per root.
    for (const auto& expected : setFiles(std::clamp(layers, fewestSetLayers, recordedLayers)))
    {
        const auto file = folder.getChildFile(expected.name);
        // createReaderFor is only tried on a file that exists; a null reader covers both a missing
        // file and a format JUCE cannot read.
        std::unique_ptr<juce::AudioFormatReader> reader(file.existsAsFile() ? formats.createReaderFor(file)
                                                                            : nullptr);
        if (reader == nullptr)
        {
            faults.add(expected.name + ": missing or unreadable");
            continue;
        }
        for (const auto& fault : formatFaults(*reader))
            faults.add(expected.name + ": " + fault);
        if (levelsFile.existsAsFile() && !levels.levelOf(expected.name).has_value())
            faults.add(expected.name + ": no usable line in " + SetLevels::fileName);
        // Releases, hammers and pedals have root 0 and skip the onset and length checks.
        if (expected.root == 0)
            continue;

        // The length is clamped to the int range the buffer takes.
        const int frames =
            int(std::min(reader->lengthInSamples, juce::int64(std::numeric_limits<int>::max())));
        juce::AudioBuffer<float> audio(2, frames);
        reader->read(&audio, 0, frames, 0, true, true);
        // The onset is printed in milliseconds: 96 frames at 48 kHz shows as "2.00 ms".
        if (const int onset = findOnset(audio); onset > onsetToleranceFrames)
            faults.add(expected.name + ": onset " + juce::String(onset / (setSampleRate / 1000.0), 2) +
                       " ms after the start");

        // Every layer is compared with the first one of its root that was read.
        const auto [first, isFirst] = rootLength.emplace(expected.root, reader->lengthInSamples);
        if (!isFirst && first->second != reader->lengthInSamples)
            faults.add(expected.name + ": " + juce::String(reader->lengthInSamples) +
                       " frames, its root's first layer " + juce::String(first->second));
    }
    return faults;
}

} // namespace tesk::convert
