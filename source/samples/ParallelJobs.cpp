#include "samples/ParallelJobs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace tesk
{

namespace
{
std::string describe(const std::exception_ptr& failure)
{
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "an exception of unknown type";
    }
}
} // namespace

void runOnAllCores(const std::vector<std::function<void()>>& jobs, const JobFailureHandler& onFailure)
{
    // One slot per job, written only by the thread that ran it.
    std::vector<std::exception_ptr> failures(jobs.size());
    std::atomic<size_t> next{0};
    const auto work = [&]
    {
        for (size_t job = next++; job < jobs.size(); job = next++)
        {
            try
            {
                jobs[job]();
            }
            catch (...)
            {
                failures[job] = std::current_exception();
            }
        }
    };

    const auto cores = size_t(std::max(1u, std::thread::hardware_concurrency()));
    const auto helperCount = std::min(cores, jobs.size()) - std::min<size_t>(1, jobs.size());
    // Room for every helper first: a vector that grew (and could fail to) with threads already
    // running would end the process.
    std::vector<std::thread> helpers;
    helpers.reserve(helperCount);
    for (size_t i = 0; i < helperCount; ++i)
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

    for (size_t job = 0; job < failures.size(); ++job)
    {
        if (failures[job] == nullptr)
            continue;
        if (!onFailure)
            std::rethrow_exception(failures[job]);
        onFailure(job, describe(failures[job]));
    }
}

} // namespace tesk
