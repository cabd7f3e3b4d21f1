#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace tesk::test
{

// Runs `work` over and over in a child process and kills it (SIGKILL, no chance to clean up) after
// a random number of microseconds below `longestDelay`, `rounds` times; after each kill `check`
// looks at what the child left, here in the parent. The delays are random so that the kills land
// at every point of the work; the checks must hold wherever one lands.
inline void killWritersRepeatedly(int rounds, int longestDelay, const std::function<void()>& work,
                                  const std::function<void(int round)>& check)
{
    juce::Random random(20261213);
    for (int round = 0; round < rounds; ++round)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            for (;;)
                work();
        }
        ASSERT_GT(child, 0) << "fork failed";
        usleep(static_cast<useconds_t>(random.nextInt(longestDelay)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the work stopped by itself in round " << round;
        check(round);
    }
}

} // namespace tesk::test
