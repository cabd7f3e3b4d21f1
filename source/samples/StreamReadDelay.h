#pragma once

#include <atomic>

namespace tesk
{

// A disk made slow on purpose, for the tests and benchmarks that prove streaming holds up when
// reads come late: every read of a streamed sound first waits this many milliseconds. Zero, and
// free, unless someone sets it.
std::atomic<int>& streamReadDelayMs() noexcept;

// Waits as long as streamReadDelayMs() says, or until it is set lower; called by the reader
// threads before each read.
void simulatedReadDelay();

} // namespace tesk
