// The report that a tool's death by signal gives, checked on a shell that kills itself.
#include "ToolDeath.h"

#include "support/ScopedTempFolder.h"

#include <gtest/gtest.h>

namespace tesk::hosttest
{
namespace
{

TEST(ToolDeath, ASignalIsNamedAndTheCoreLeftBehindIsTraced)
{
    const test::ScopedTempFolder folder;
    juce::ChildProcess process;
    ASSERT_TRUE(process.start(juce::StringArray{
        "/bin/sh", "-c", "cd \"$0\" && ulimit -c unlimited 2>/dev/null; /bin/sh -c 'kill -SEGV $$'; exit $?",
        folder.get().getFullPathName()}));
    process.readAllProcessOutput();
    ASSERT_TRUE(process.waitForProcessToFinish(60000));
    const int exitCode = static_cast<int>(process.getExitCode());
    ASSERT_TRUE(diedOfSignal(exitCode)) << exitCode;

    const auto description = describeDeath(juce::File("/bin/sh"), exitCode, folder.get());
    EXPECT_TRUE(description.startsWith("died of signal 11 (Segmentation fault)")) << description;
    // Where the kernel leaves the core beside the process, the report traces it.
    if (!description.contains("no core file"))
    {
        EXPECT_TRUE(description.contains("#0 ") || description.contains("gdb is not installed"))
            << description;
    }
}

TEST(ToolDeath, OrdinaryExitCodesAreNoDeath)
{
    for (const int code : {0, 1, 2, 125, 127, 128})
        EXPECT_FALSE(diedOfSignal(code)) << code;
    EXPECT_TRUE(diedOfSignal(128 + 6));
}

} // namespace
} // namespace tesk::hosttest
