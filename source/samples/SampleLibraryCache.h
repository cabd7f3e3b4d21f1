#pragma once

#include "samples/SampleLibrary.h"
#include "samples/SampleLocations.h"

#include <memory>

namespace tesk
{

// The library for the sample folder found from `locations`, shared by every instance of the
// process that finds the same folder with the same files (names, sizes, modification times).
// Finding the folder prepares the data folders; a library not in use by anyone is loaded.
// Libraries are freed with their last user; one whose files changed stays with the instances
// that hold it, while the next caller gets a fresh one. Thread-safe: concurrent callers wait for
// a single load and never see a half-built library. Blocks on files, so never on the audio thread.
std::shared_ptr<const SampleLibrary> sharedSampleLibrary(const SampleLocations& locations);

// What identifies a folder's state: its path and, for every file of a set and levels.txt, whether it exists,
// its size and its modification time. Stat calls only; nothing is read.
juce::String sampleFolderFingerprint(const juce::File& folder);

} // namespace tesk
