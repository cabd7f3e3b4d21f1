#include "samples/ParallelJobs.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace tesk
{

void runOnAllCores(const std::vector<std::function<void()>>& jobs)
{
    std::atomic<size_t> next{0};
    const auto work = [&]
    {
        for (size_t job = next++; job < jobs.size(); job = next++)
            jobs[job]();
    };

    const auto cores = size_t(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < std::min(cores, jobs.size()); ++i)
    {
        try
        {
            helpers.emplace_back(work);
        }
        catch (const std::system_error&)
        {
            break; // no thread to be had: the ones running do the rest
        }
    }
    work();
    for (auto& helper : helpers)
        helper.join();
}

} // namespace tesk
