#pragma once

#include "samples/KeyMapLayout.h"
#include "samples/KeySlot.h"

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
    juce::File sampleFolder;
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

// The file a sound is read from ("note_060_v1.wav", "hammer_2.wav", "pedal_up.wav").
juce::String setSoundFileName(int sound);

// Reads every sound of the set from `folder`; each one missing or unusable is replaced by its
// synthetic stand-in, on its own. Runs wherever files may be read, never on the audio thread.
std::shared_ptr<const SampleLibrary> loadSampleLibrary(const juce::File& folder);

} // namespace tesk
