/*
 * Turns a shell exit code for a killed tool into a report. It gives the signal number and its
 * strsignal name, then a gdb backtrace of every thread from a core file found in the given folder.
 * When no core file is found, or gdb cannot be started, a note says so instead.
 */
#include "ToolDeath.h"

#include <cstring>

namespace tesk::hosttest
{

namespace
{
// Waits at most two minutes for gdb to finish.
constexpr int debuggerTimeoutMs = 120000;

juce::File findCore(const juce::File& folder)
{
    // The kernel names it "core" or "core.PID" in the dying process's working folder, as set by
    // core_pattern; a pattern that pipes cores elsewhere leaves none here.
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "core*", juce::File::findFiles))
        return entry.getFile();
    return {};
}

juce::String stackTraces(const juce::File& executable, const juce::File& core)
{
    juce::ChildProcess debugger;
    if (!debugger.start(juce::StringArray{"gdb", "-batch", "-nx", "-ex", "thread apply all bt",
                                          executable.getFullPathName(), core.getFullPathName()}))
        return "(gdb is not installed: no stack trace; the core file was " + core.getFullPathName() + ")";
    const auto traces = debugger.readAllProcessOutput();
    debugger.waitForProcessToFinish(debuggerTimeoutMs);
    return traces;
}
} // namespace

juce::String describeDeath(const juce::File& executable, int shellExitCode, const juce::File& coreFolder)
{
    // For example, shell exit code 139 gives 139 − 128 = signal 11.
    const int signal = shellExitCode - firstSignalExitCode;
    juce::String description;
    description << "died of signal " << signal << " (" << strsignal(signal) << ")\n";
    const auto core = findCore(coreFolder);
    // A default-constructed File is findCore's "nothing found".
    if (core == juce::File())
        description << "(no core file: the kernel's core_pattern sends it elsewhere or core files are off)\n";
    else
        description << stackTraces(executable, core);
    return description;
}

} // namespace tesk::hosttest
