#pragma once

#include "OfflineRenderer.h"

#include <atomic>
#include <ostream>

namespace tesk::render
{

// A render progress callback: redraws one status line ("rendering 42%, 12.6 of 30.0 s") when
// `visible`, and asks to stop once stopRequested is set.
ProgressCallback makeProgressDisplay(std::ostream& status, bool visible, double totalSeconds,
                                     const std::atomic<bool>& stopRequested);

} // namespace tesk::render
