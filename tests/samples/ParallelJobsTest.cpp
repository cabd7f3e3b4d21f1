// Jobs of a parallel preparation never end the process by throwing: each failure reaches the
// calling thread, and a sound file whose loading throws is replaced by its synthetic stand-in.
#include "SampleTestSupport.h"

#include "samples/ParallelJobs.h"
#include "samples/SampleLibrary.h"
#include "samples/SharedSyntheticSounds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <new>
#include <numeric>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace tesk
{
namespace
{

struct FailingJobsCase
{
    const char* name;
    size_t jobCount;
    std::map<size_t, std::function<void()>> throwers; // by job index
    std::map<size_t, std::string> expectedFailures;
};

const FailingJobsCase failingJobs[]{
    {"NoneFails", 9, {}, {}},
    {"OneRunsOutOfMemory", 9, {{4, [] { throw std::bad_alloc(); }}}, {{4, "std::bad_alloc"}}},
    {"TheFirstAndTheLast",
     30,
     {{0, [] { throw std::runtime_error("first"); }}, {29, [] { throw std::length_error("last"); }}},
     {{0, "first"}, {29, "last"}}},
    {"ANonStandardException", 3, {{1, [] { throw 42; }}}, {{1, "an exception of unknown type"}}},
    {"EveryOne",
     4,
     {{0, [] { throw std::bad_alloc(); }},
      {1, [] { throw std::bad_alloc(); }},
      {2, [] { throw std::bad_alloc(); }},
      {3, [] { throw std::bad_alloc(); }}},
     {{0, "std::bad_alloc"}, {1, "std::bad_alloc"}, {2, "std::bad_alloc"}, {3, "std::bad_alloc"}}},
};

std::vector<std::function<void()>> countedJobs(const FailingJobsCase& c, std::vector<std::atomic<int>>& runs)
{
    std::vector<std::function<void()>> jobs;
    for (size_t job = 0; job < c.jobCount; ++job)
        jobs.emplace_back(
            [&runs, &c, job]
            {
                ++runs[job];
                if (const auto thrower = c.throwers.find(job); thrower != c.throwers.end())
                    thrower->second();
            });
    return jobs;
}

TEST(ParallelJobs, EachFailureReachesTheCallingThreadAndTheOtherJobsStillRun)
{
    for (const auto& c : failingJobs)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::atomic<int>> runs(c.jobCount);
        const auto caller = std::this_thread::get_id();
        std::map<size_t, std::string> failures;
        runOnAllCores(countedJobs(c, runs),
                      [&](size_t job, const std::string& what)
                      {
                          EXPECT_EQ(std::this_thread::get_id(), caller);
                          failures[job] = what;
                      });
        EXPECT_EQ(failures, c.expectedFailures);
        for (size_t job = 0; job < c.jobCount; ++job)
            EXPECT_EQ(runs[job].load(), 1) << "job " << job;
    }
}

TEST(ParallelJobs, WithoutAHandlerTheFirstFailureIsThrownOnTheCallingThread)
{
    const auto& c = failingJobs[2]; // the first and the last fail
    std::vector<std::atomic<int>> runs(c.jobCount);
    EXPECT_THROW(runOnAllCores(countedJobs(c, runs)), std::runtime_error);
    for (size_t job = 0; job < c.jobCount; ++job)
        EXPECT_EQ(runs[job].load(), 1) << "job " << job;
}

// Keeps every line JUCE's log is given while it lives.
struct CapturedLog : juce::Logger
{
    CapturedLog() { juce::Logger::setCurrentLogger(this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String& message) override { lines.add(message); }
    juce::StringArray lines;
};

// Address space for what the process holds now and a little more, while it lives: an allocation of
// many gigabytes then fails at once (std::bad_alloc) instead of being granted and filled.
struct ScopedAddressSpaceLimit
{
    rlimit before{};

    explicit ScopedAddressSpaceLimit(rlim_t headroom)
    {
        getrlimit(RLIMIT_AS, &before);
        rlim_t used = 0;
        juce::StringArray status;
        juce::File("/proc/self/status").readLines(status);
        for (const auto& line : status)
            if (line.startsWith("VmSize:"))
                used = rlim_t(line.fromFirstOccurrenceOf(":", false, false).trim().getLargeIntValue()) * 1024;
        rlimit limited = before;
        limited.rlim_cur = used + headroom;
        setrlimit(RLIMIT_AS, &limited);
    }

    ~ScopedAddressSpaceLimit() { setrlimit(RLIMIT_AS, &before); }
};

// A WAV file of a quarter gigabyte (sparse: it takes no room on the disk) that the reader would
// have to hold whole. Unused where the test that needs it cannot run (under a sanitizer).
[[maybe_unused]] void writeHugeWav(const juce::File& file)
{
    constexpr juce::int64 size = juce::int64(1) << 28;
    juce::MemoryOutputStream header;
    header.write("RIFF", 4);
    header.writeInt(int(size - 8));
    header.write("WAVEfmt ", 8);
    header.writeInt(16);
    header.writeShort(1); // integer PCM
    header.writeShort(2);
    header.writeInt(48000);
    header.writeInt(48000 * 4);
    header.writeShort(4);
    header.writeShort(16);
    header.write("data", 4);
    header.writeInt(int(size - 44));
    ASSERT_TRUE(file.replaceWithData(header.getData(), header.getDataSize()));
    ASSERT_EQ(truncate(file.getFullPathName().toRawUTF8(), size), 0);
}

TEST(SampleLibraryLoading, AFileWhoseLoadingThrowsGetsItsStandInAndALogLine)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator needs the address space that the limit takes away";
#else
    test::ScopedTempFolder folder;
    const auto hugeFile = folder / "note_060_v1.wav";
    writeHugeWav(hugeFile);
    test::writeShortWav(folder / "hammer_1.wav", 40);

    // Every stand-in is made first, outside the limit; the library then finds them made.
    std::vector<int> everySound(setSoundCount);
    std::iota(everySound.begin(), everySound.end(), 0);
    const auto standIns = sharedSyntheticSounds(everySound);

    CapturedLog log;
    std::shared_ptr<const SampleLibrary> library;
    {
        const ScopedAddressSpaceLimit limit(rlim_t(64) << 20);
        library = loadSampleLibrary(folder.get());
    }

    EXPECT_EQ(library->keySlots[60].softLayer(),
              standIns[size_t(noteSound((60 - sampledRoot(0)) / sampledRootSpacing, 1))]);
    EXPECT_EQ(library->hammerSamples[0]->numSamples, 40) << "the other files load as ever";
    ASSERT_EQ(log.lines.size(), 1) << log.lines.joinIntoString("\n");
    EXPECT_TRUE(log.lines[0].contains(hugeFile.getFullPathName())) << log.lines[0];
    EXPECT_TRUE(log.lines[0].contains("bad_alloc")) << log.lines[0];
#endif
}

} // namespace
} // namespace tesk
