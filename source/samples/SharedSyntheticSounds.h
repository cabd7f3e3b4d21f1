#pragma once

#include "samples/SampleBuffer.h"

#include <memory>
#include <vector>

namespace tesk
{

// The synthetic stand-ins of a set's sounds (numbered as in SampleLibrary.h), for every library of
// the process: a stand-in still held anywhere is handed out again, the others are synthesised,
// spread over the machine's cores. Gives one buffer per requested sound, in the order asked.
// Thread-safe; it blocks while synthesising, so never call it from the audio thread.
std::vector<std::shared_ptr<SampleBuffer>> sharedSyntheticSounds(const std::vector<int>& sounds);

} // namespace tesk
