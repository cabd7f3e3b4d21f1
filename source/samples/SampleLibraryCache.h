#pragma once

#include "samples/SampleLibrary.h"
#include "samples/SampleLocations.h"

#include <memory>

namespace tesk
{

// The library for the sample folder found from `locations`, shared by every instance of the
// process that finds the same folder with the same files (names, sizes, modification times).
// Finding the folder prepares the data folders; a library not in use by anyone is loaded.
// Libraries are freed with their last user; one whose files changed, or whose folder was replaced,
// stays with the instances that hold it (its folder held open, see SetFolder), while the next
// caller gets a fresh one. Thread-safe: concurrent callers wait for
// a single load and never see a half-built library. Blocks on files, so never on the audio thread.
std::shared_ptr<const SampleLibrary> sharedSampleLibrary(const SampleLocations& locations);

// What identifies a folder's state: its path, the folder itself (device and inode) and, for every
// file of a set and levels.txt, whether it exists, its size, modification time and inode. Stat
// calls only; nothing is read. A set swapped in by renames has another folder and other files.
juce::String sampleFolderFingerprint(const juce::File& folder);

} // namespace tesk
