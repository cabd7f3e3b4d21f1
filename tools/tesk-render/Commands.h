#pragma once

#include "CommandLine.h"

#include <atomic>
#include <ostream>

namespace tesk::render
{

// Runs one parsed command, printing results to out and progress to status. Throws Failure.
// Setting stopRequested (from a signal handler) ends a render early, leaving no output file.
void runCommand(const CommandLine& command, std::ostream& out, std::ostream& status,
                const std::atomic<bool>& stopRequested);

} // namespace tesk::render
