/*
 * Fills a PianoEngine's key slots, hammer sounds and pedal sounds straight from the sample folder,
 * putting a synthetic sound in place of each file that yields no sample. loadSamples finds the
 * folder with findSampleFolder, which may also prepare the data folders. It then loads each
 * sampled root's soft and hard layer once and spreads the roots over the keys with
 * keySlotsFromRoots. The samplesLoaded flag makes any later call return at once.
 */
#include "engine/PianoEngine.h"

#include "samples/KeyMapLayout.h"
#include "samples/SampleFolderDiscovery.h"
#include "samples/SyntheticSounds.h"
#include "samples/WavSampleLoader.h"

namespace tesk
{

namespace
{
// Reads a file from the sample folder, or gives an empty pointer when there is no folder at all.
std::shared_ptr<SampleBuffer> loadFromFolder(juce::AudioFormatManager& formats, const juce::File& folder,
                                             const juce::String& fileName, int rootNote)
{
    // A folder that does not exist gives an empty pointer without trying the file, so the caller
    // falls back to a synthetic sound.
    if (!folder.isDirectory())
        return {};
    return loadWavSample(formats, folder.getChildFile(fileName), rootNote);
}
} // namespace

void PianoEngine::loadSamples()
{
    // samplesLoaded is set only after every sound is in place, so a repeated call keeps the sounds
    // already loaded.
    if (samplesLoaded)
        return;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    sampleFolder = findSampleFolder(sampleLocations);

    // Each root's layers are loaded (or synthesised) once and shared by every key that plays them.
    std::vector<KeySlot> roots;
    roots.reserve(sampledRootCount);
    for (int index = 0; index < sampledRootCount; ++index)
    {
        const int root = sampledRoot(index);
        // Layer 1 is the soft file and layer 2 the hard one, named by the three-digit root: root
        // 60 reads note_060_v1.wav and note_060_v2.wav.
        KeySlot slot{ root, loadFromFolder(formats, sampleFolder, juce::String::formatted("note_%03d_v1.wav", root), root),
                      loadFromFolder(formats, sampleFolder, juce::String::formatted("note_%03d_v2.wav", root), root) };
        if (slot.softLayer == nullptr)
            slot.softLayer = makeSyntheticNote(root, 1);
        if (slot.hardLayer == nullptr)
            slot.hardLayer = makeSyntheticNote(root, 2);
        roots.push_back(std::move(slot));
    }

    keySlots = keySlotsFromRoots(roots);

    // Cleared first, so the vector ends with exactly hammerSampleCount entries in file order,
    // hammer_1.wav first.
    hammerSamples.clear();
    for (int hammer = 1; hammer <= hammerSampleCount; ++hammer)
    {
        auto sample = loadFromFolder(formats, sampleFolder, juce::String::formatted("hammer_%d.wav", hammer),
                                     noiseRootNote);
        hammerSamples.push_back(sample != nullptr ? std::move(sample) : makeSyntheticHammer(hammer));
    }

    pedalDownSample = loadFromFolder(formats, sampleFolder, "pedal_down.wav", noiseRootNote);
    pedalUpSample = loadFromFolder(formats, sampleFolder, "pedal_up.wav", noiseRootNote);
    if (pedalDownSample == nullptr)
        pedalDownSample = makeSyntheticPedal(true);
    if (pedalUpSample == nullptr)
        pedalUpSample = makeSyntheticPedal(false);

    samplesLoaded = true;
}

} // namespace tesk
