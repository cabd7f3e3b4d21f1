#pragma once

#include <functional>
#include <vector>

namespace tesk
{

// Runs every job once, on the calling thread and on one more thread for each other core, and
// returns when all are done. Jobs must not depend on each other; they are started in order, so
// the longest should come first. For preparation only, never the audio thread.
void runOnAllCores(const std::vector<std::function<void()>>& jobs);

} // namespace tesk
