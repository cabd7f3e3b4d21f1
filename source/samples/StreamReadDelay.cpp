#include "samples/StreamReadDelay.h"

#include <chrono>
#include <thread>

namespace tesk
{

std::atomic<int>& streamReadDelayMs() noexcept
{
    static std::atomic<int> delay{0};
    return delay;
}

void simulatedReadDelay()
{
    // A millisecond at a time, so that a disk made to stall ends its stall as soon as it is told.
    const auto started = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - started <
           std::chrono::milliseconds(streamReadDelayMs().load(std::memory_order_relaxed)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace tesk
