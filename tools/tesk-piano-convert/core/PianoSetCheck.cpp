#include "PianoSetCheck.h"

#include "Recording.h"
#include "SoundShaping.h"

#include "samples/KeyMapLayout.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tesk::convert
{

namespace
{
constexpr int onsetToleranceFrames = int(setSampleRate / 1000.0); // 1 ms

struct SetFile
{
    juce::String name;
    int root = 0; // 0 for the noises
};

std::vector<SetFile> setFiles()
{
    std::vector<SetFile> files;
    for (int index = 0; index < sampledRootCount; ++index)
        for (const char* layer : {"v1", "v2"})
            files.push_back(
                {juce::String::formatted("note_%03d_%s.wav", sampledRoot(index), layer), sampledRoot(index)});
    for (int hammer = 1; hammer <= hammerSampleCount; ++hammer)
        files.push_back({"hammer_" + juce::String(hammer) + ".wav"});
    files.push_back({"pedal_down.wav"});
    files.push_back({"pedal_up.wav"});
    return files;
}
} // namespace

juce::StringArray checkPianoSet(const juce::File& folder)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    juce::StringArray faults;
    std::map<int, juce::int64> softLength;
    for (const auto& expected : setFiles())
    {
        const auto file = folder.getChildFile(expected.name);
        std::unique_ptr<juce::AudioFormatReader> reader(file.existsAsFile() ? formats.createReaderFor(file)
                                                                            : nullptr);
        if (reader == nullptr)
        {
            faults.add(expected.name + ": missing or unreadable");
            continue;
        }
        if (std::abs(reader->sampleRate - setSampleRate) > 0.5)
            faults.add(expected.name + ": " + juce::String(reader->sampleRate) + " Hz, not 48000 Hz");
        if (expected.root == 0)
            continue;

        const int frames =
            int(std::min(reader->lengthInSamples, juce::int64(std::numeric_limits<int>::max())));
        juce::AudioBuffer<float> audio(2, frames);
        reader->read(&audio, 0, frames, 0, true, true);
        if (const int onset = findOnset(audio); onset > onsetToleranceFrames)
            faults.add(expected.name + ": onset " + juce::String(onset / (setSampleRate / 1000.0), 2) +
                       " ms after the start");

        if (expected.name.endsWith("_v1.wav"))
            softLength[expected.root] = reader->lengthInSamples;
        else if (softLength.count(expected.root) != 0 && softLength[expected.root] != reader->lengthInSamples)
            faults.add(expected.name + ": " + juce::String(reader->lengthInSamples) +
                       " frames, its soft layer " + juce::String(softLength[expected.root]));
    }
    return faults;
}

} // namespace tesk::convert
