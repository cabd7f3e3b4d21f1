#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tesk
{

// Told, on the calling thread, of each job that threw: its index in the list and what it said.
using JobFailureHandler = std::function<void(size_t job, const std::string& what)>;

// Runs every job once, on the calling thread and on one more thread for each other core, and
// returns when all are done. Jobs must not depend on each other; they are started in order, so
// the longest should come first. For preparation only, never the audio thread.
//
// No exception leaves a helper thread (that would end the process): a job that throws stops there,
// the other jobs still run, and once all are done each failure goes to onFailure. Without a
// handler the first failure's exception is thrown again on the calling thread.
void runOnAllCores(const std::vector<std::function<void()>>& jobs, const JobFailureHandler& onFailure = {});

} // namespace tesk
