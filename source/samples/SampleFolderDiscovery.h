#pragma once

#include "samples/SampleLocations.h"

namespace tesk
{

// The maker folder inside `parent`: "Sabrune Audio", or "SabruneAudio" where only that spelling
// exists. With `create`, a missing maker folder is created under the first spelling.
juce::File findMakerFolder(const juce::File& parent, bool create);

// The product folder ("Tesk Piano" in the maker folder), preferring the system-wide one when it
// exists or can be made there; creates it with its "Samples" and "Presets" folders when needed.
juce::File getProductDataFolder(const SampleLocations& locations);

// The folder to load samples from. Prepares the product folder, writes "product_info.json" if it
// is missing and copies the bundle's samples out when only the bundle has them. Never fails: the
// folder it returns may hold no samples at all.
juce::File findSampleFolder(const SampleLocations& locations);

// A folder is taken to hold the samples when the soft middle C is there.
bool isUsableSampleFolder(const juce::File& folder);

} // namespace tesk
