#pragma once

#include "samples/KeyMapLayout.h"
#include "samples/KeySlot.h"
#include "samples/SetFolder.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

namespace tesk
{

// Every sound an instance plays, from one sample folder. Immutable once built: instances share
// one library, and with it the buffers, by pointer.
struct SampleLibrary
{
    std::array<KeySlot, 128> keySlots;
    std::vector<std::shared_ptr<SampleBuffer>> hammerSamples;
    std::shared_ptr<SampleBuffer> pedalDownSample;
    std::shared_ptr<SampleBuffer> pedalUpSample;
    // Each key's release sound, the key's action and dampers as it comes up; empty for a key the
    // set has none for.
    std::array<std::shared_ptr<SampleBuffer>, 128> releaseSamples;
    juce::File sampleFolder;
    // The folder held open while the library lives (see SetFolder): its streamed sounds are read
    // from it, and an installer leaves it in place until no library holds it. Empty when the
    // folder could not be held (it does not exist, or is being removed).
    std::shared_ptr<const SetFolder> heldFolder;
};

// The sounds of a set, numbered in one order: both layers of each root from the lowest root up
// (soft first), then the hammers, then the pedal going down and coming up.
constexpr int setSoundCount = 2 * sampledRootCount + hammerSampleCount + 2;
constexpr int firstHammerSound = 2 * sampledRootCount;
constexpr int pedalDownSound = firstHammerSound + hammerSampleCount;
constexpr int pedalUpSound = pedalDownSound + 1;

constexpr int noteSound(int rootIndex, int layer) noexcept
{
    return 2 * rootIndex + layer - 1;
}

// Beyond those, the sounds a set may add and no stand-in replaces: the layers above the second of
// each root, then a release sound for every key of the piano.
constexpr int firstReleaseKey = 21;
constexpr int releaseKeyCount = 88;
constexpr int extraLayersPerRoot = 14; // layers 3 to 16
constexpr int firstExtraLayerSound = setSoundCount;
constexpr int firstReleaseSound = firstExtraLayerSound + extraLayersPerRoot * sampledRootCount;
constexpr int allSoundCount = firstReleaseSound + releaseKeyCount;

// The number of any layer of a root, 1 to 16.
constexpr int layerSound(int rootIndex, int layer) noexcept
{
    return layer <= 2 ? noteSound(rootIndex, layer) : firstExtraLayerSound + extraLayersPerRoot * rootIndex + layer - 3;
}

constexpr int releaseSound(int key) noexcept
{
    return firstReleaseSound + key - firstReleaseKey;
}

// The file a sound is read from ("note_060_v1.wav", "note_060_v16.wav", "hammer_2.wav",
// "pedal_up.wav", "release_060.wav"), for every sound up to allSoundCount.
juce::String setSoundFileName(int sound);

// Reads every sound of the set from `folder`. A set of two layers (only "_v1" and "_v2" files) has
// each missing or unusable one replaced by its synthetic stand-in, on its own; in a set of more,
// a root's missing layer plays its nearest layers, and a root with none plays the two stand-ins.
// Sounds listed in the folder's levels.txt are read as stored and, when long, only in part: the
// rest streams while they play, from `held` (the folder opened, see SetFolder; opened here when
// not given). Runs wherever files may be read, never on the audio thread.
std::shared_ptr<const SampleLibrary> loadSampleLibrary(const juce::File& folder,
                                                       std::shared_ptr<const SetFolder> held = {});

} // namespace tesk
