/*
 * Installs the stop handlers, starts JUCE, parses the arguments after the program name and runs
 * the command. A Failure is printed to stderr and gives exit status 1.
 */
#include "Commands.h"
#include "Failure.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>

namespace
{
std::atomic<bool> stopRequested{false};

// Only stores to an atomic, which the render polls between blocks.
extern "C" void requestStop(int)
{
    stopRequested.store(true);
}
} // namespace

int main(int argc, char* argv[])
{
    // Ctrl-C ends a render between two blocks, so the partial file is cleaned up.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));

    try
    {
        tesk::render::runCommand(tesk::render::parseCommandLine(arguments), std::cout, std::cerr, stopRequested);
        return 0;
    }
    catch (const tesk::render::Failure& failure)
    {
        std::cerr << "tesk-render: error: " << failure.what() << "\n";
        return 1;
    }
}
