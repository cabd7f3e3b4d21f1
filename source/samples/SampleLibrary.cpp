#include "samples/SampleLibrary.h"

#include "samples/ParallelJobs.h"
#include "samples/SetLevels.h"
#include "samples/StreamingLimits.h"
#include "samples/SharedSyntheticSounds.h"
#include "samples/WavSampleLoader.h"

#include <limits>

namespace tesk
{

namespace
{
int rootIndexOfLayerSound(int sound)
{
    return sound < firstHammerSound ? sound / 2 : (sound - firstExtraLayerSound) / extraLayersPerRoot;
}

bool isLayerSound(int sound)
{
    return sound < firstHammerSound || (sound >= firstExtraLayerSound && sound < firstReleaseSound);
}

int setSoundRootNote(int sound)
{
    if (isLayerSound(sound))
        return sampledRoot(rootIndexOfLayerSound(sound));
    return sound >= firstReleaseSound ? sound - firstReleaseSound + firstReleaseKey : noiseRootNote;
}

// A sound listed with its level is read as stored, a long note only in part; any other file is
// read whole and takes its peak as its level.
std::shared_ptr<SampleBuffer> loadSetSound(const juce::File& folder, const std::shared_ptr<const SetFolder>& held,
                                           const SetLevels& levels, int sound)
{
    const auto name = setSoundFileName(sound);
    const auto file = folder.getChildFile(name);
    if (!file.existsAsFile())
        return {};
    if (const auto level = levels.levelOf(name))
        if (auto leveled = loadLeveledSample(file, setSoundRootNote(sound), *level,
                                             isLayerSound(sound) ? streaming::heldFrames
                                                                 : std::numeric_limits<int32_t>::max(),
                                             held))
            return leveled;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return loadWavSample(formats, file, setSoundRootNote(sound));
}

// The level of each layer's attack and how alike neighbouring layers are, over the held frames of
// their first 300 ms, both channels.
void measureAttacks(KeySlot& root)
{
    constexpr double attackSeconds = 0.3;
    for (int layer = 0; layer < root.layerCount; ++layer)
    {
        const auto& a = *root.layers[size_t(layer)];
        const int frames = std::min(a.numSamples, int(attackSeconds * a.sampleRate));
        double energy = 0.0, shared = 0.0, nextEnergy = 0.0, energyTogether = 0.0;
        const SampleBuffer* next = layer + 1 < root.layerCount ? root.layers[size_t(layer + 1)].get() : nullptr;
        const int together = next != nullptr ? std::min(frames, next->numSamples) : 0;
        for (int i = 0; i < frames; ++i)
        {
            energy += double(a.left[size_t(i)]) * a.left[size_t(i)] + double(a.right[size_t(i)]) * a.right[size_t(i)];
            if (i == together - 1)
                energyTogether = energy;
        }
        for (int i = 0; i < together; ++i)
        {
            shared += double(a.left[size_t(i)]) * next->left[size_t(i)] + double(a.right[size_t(i)]) * next->right[size_t(i)];
            nextEnergy += double(next->left[size_t(i)]) * next->left[size_t(i)] +
                          double(next->right[size_t(i)]) * next->right[size_t(i)];
        }
        root.attackLevel[size_t(layer)] = frames > 0 ? float(a.gain * std::sqrt(energy / (2.0 * frames))) : 0.0f;
        root.likenessToNext[size_t(layer)] =
            energyTogether > 0.0 && nextEnergy > 0.0 ? float(shared / std::sqrt(energyTogether * nextEnergy)) : 0.0f;
    }
}

// The root's layers 1 to layerCount, each missing one played by its nearest present layer (the
// softer one of two as near). False when the root has no layer at all.
bool fillFromNearest(KeySlot& root, const std::vector<std::shared_ptr<SampleBuffer>>& sounds, int rootIndex,
                     int layerCount)
{
    root.layerCount = layerCount;
    for (int layer = 1; layer <= layerCount; ++layer)
    {
        for (int distance = 0; distance < layerCount && root.layers[size_t(layer - 1)] == nullptr; ++distance)
            for (const int candidate : {layer - distance, layer + distance})
                if (candidate >= 1 && candidate <= layerCount && root.layers[size_t(layer - 1)] == nullptr)
                    root.layers[size_t(layer - 1)] = sounds[size_t(layerSound(rootIndex, candidate))];
        if (root.layers[size_t(layer - 1)] == nullptr)
            return false;
    }
    return true;
}
} // namespace

juce::String setSoundFileName(int sound)
{
    if (isLayerSound(sound))
    {
        const int rootIndex = rootIndexOfLayerSound(sound);
        const int layer = sound < firstHammerSound ? sound % 2 + 1 : (sound - firstExtraLayerSound) % extraLayersPerRoot + 3;
        return juce::String::formatted("note_%03d_v%d.wav", sampledRoot(rootIndex), layer);
    }
    if (sound >= firstReleaseSound)
        return juce::String::formatted("release_%03d.wav", setSoundRootNote(sound));
    if (sound < pedalDownSound)
        return juce::String::formatted("hammer_%d.wav", sound - firstHammerSound + 1);
    return sound == pedalDownSound ? "pedal_down.wav" : "pedal_up.wav";
}

std::shared_ptr<const SampleLibrary> loadSampleLibrary(const juce::File& folder, std::shared_ptr<const SetFolder> held)
{
    std::vector<std::shared_ptr<SampleBuffer>> sounds(allSoundCount);
    if (held == nullptr)
        held = SetFolder::open(folder);
    if (folder.isDirectory())
    {
        const auto levels = SetLevels::readFrom(folder);
        // One file a job, on all cores: decoding, not the disk, is what takes the time.
        std::vector<std::function<void()>> jobs;
        for (int sound = 0; sound < allSoundCount; ++sound)
            jobs.emplace_back([&sounds, &folder, &held, &levels, sound]
                              { sounds[size_t(sound)] = loadSetSound(folder, held, levels, sound); });
        // A file whose loading throws (a length claimed past any memory) plays as if it were missing.
        runOnAllCores(jobs, [&folder](size_t sound, const std::string& what) {
            const auto file = folder.getChildFile(setSoundFileName(int(sound)));
            juce::Logger::writeToLog("Tesk Piano: " + file.getFullPathName() + " could not be loaded (" + what
                                     + "); it plays as if it were missing");
        });
    }

    // How many layers the set has: the highest one any root has.
    int layerCount = 2;
    for (int index = 0; index < sampledRootCount; ++index)
        for (int layer = 3; layer <= mostVelocityLayers; ++layer)
            if (sounds[size_t(layerSound(index, layer))] != nullptr)
                layerCount = std::max(layerCount, layer);

    std::vector<KeySlot> roots(sampledRootCount);
    std::vector<int> missing;
    for (int index = 0; index < sampledRootCount; ++index)
    {
        roots[size_t(index)].rootNote = sampledRoot(index);
        // Two layers: each one missing is replaced on its own, as the stand-ins come in pairs.
        if (layerCount > 2 && fillFromNearest(roots[size_t(index)], sounds, index, layerCount))
        {
            measureAttacks(roots[size_t(index)]);
            continue;
        }
        roots[size_t(index)] = KeySlot(sampledRoot(index), {}, {});
        for (const int layer : {1, 2})
            if (sounds[size_t(layerSound(index, layer))] == nullptr || layerCount > 2)
                missing.push_back(layerSound(index, layer));
    }
    for (int sound = firstHammerSound; sound < setSoundCount; ++sound)
        if (sounds[size_t(sound)] == nullptr)
            missing.push_back(sound);

    const auto standIns = sharedSyntheticSounds(missing);
    for (size_t i = 0; i < missing.size(); ++i)
        sounds[size_t(missing[i])] = standIns[i];

    for (int index = 0; index < sampledRootCount; ++index)
        if (roots[size_t(index)].layerCount == 2)
            roots[size_t(index)] = KeySlot(sampledRoot(index), sounds[size_t(noteSound(index, 1))],
                                                      sounds[size_t(noteSound(index, 2))]);

    // Each root's layers are shared by every key that plays them.
    auto library = std::make_shared<SampleLibrary>();
    library->keySlots = keySlotsFromRoots(roots);

    for (int hammer = 0; hammer < hammerSampleCount; ++hammer)
        library->hammerSamples.push_back(sounds[size_t(firstHammerSound + hammer)]);
    library->pedalDownSample = sounds[size_t(pedalDownSound)];
    library->pedalUpSample = sounds[size_t(pedalUpSound)];
    for (int key = firstReleaseKey; key < firstReleaseKey + releaseKeyCount; ++key)
        library->releaseSamples[size_t(key)] = sounds[size_t(releaseSound(key))];
    library->sampleFolder = folder;
    library->heldFolder = std::move(held);
    return library;
}

} // namespace tesk
