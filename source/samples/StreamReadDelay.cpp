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
    if (const int ms = streamReadDelayMs().load(std::memory_order_relaxed); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace tesk
