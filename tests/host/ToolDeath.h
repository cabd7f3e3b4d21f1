#pragma once

#include <juce_core/juce_core.h>

namespace tesk::hosttest
{

// A shell reports a child killed by a signal as 128 + the signal's number.
constexpr int firstSignalExitCode = 128;

inline bool diedOfSignal(int shellExitCode)
{
    return shellExitCode > firstSignalExitCode;
}

// What is known of a tool that died of a signal: the signal, and a stack trace of every thread
// from the core file it left in coreFolder (when it left one and gdb is installed).
juce::String describeDeath(const juce::File& executable, int shellExitCode, const juce::File& coreFolder);

} // namespace tesk::hosttest
