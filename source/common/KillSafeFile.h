#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tesk::KillSafeFile
{

// Writes a file so that a process killed at any moment leaves either the old file or the new one,
// never a part of one: the bytes go to a hidden temporary file in the target's folder, named after
// the target and the writing process, which is then renamed over the target (an atomic step).
// Before writing, the temporary files that writers no longer running left in the folder (a crash, a
// kill) are removed, so they never pile up. Returns false, leaving the target as it was,
// when any step fails.
bool write(const juce::File& target, const std::function<bool(juce::OutputStream&)>& writeContent);

bool replaceWithData(const juce::File& target, const void* data, size_t size);
bool replaceWithText(const juce::File& target, const juce::String& text);

// Copies a file's bytes the same way.
bool copy(const juce::File& source, const juce::File& target);

// The temporary files of writers, running or not, in a folder.
juce::Array<juce::File> temporaryFilesIn(const juce::File& folder);

// Removes the temporary files in a folder whose writers no longer run.
void removeAbandonedIn(const juce::File& folder);

} // namespace tesk::KillSafeFile
