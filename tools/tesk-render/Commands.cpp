/*
 * Carries out a parsed command. Every action except help loads the plug-in, prepares it at the
 * command's rate and block size and applies the settings; it then lists the plug-in, saves its
 * state or renders the MIDI file to a WAV file. The MIDI input and the output destination are
 * checked before that slow load, so a bad path fails fast. runCommand dispatches on the action.
 */
#include "Commands.h"

#include "Failure.h"
#include "MidiInput.h"
#include "PluginListing.h"
#include "PluginLoader.h"
#include "Progress.h"
#include "StateFile.h"

#include <cmath>
#include <unistd.h>

namespace tesk::render
{

namespace
{
// A plug-in that reports an endless or absurd tail gets this much unless --tail says otherwise.
constexpr double longestDefaultTailSeconds = 60.0;

// A finite, non-negative tail is capped: a reported 3.5 s stays 3.5 s, and 1e9 s becomes 60 s. A
// negative or NaN tail gives 0.
double defaultTail(juce::AudioPluginInstance& instance)
{
    const auto tail = instance.getTailLengthSeconds();
    return std::isfinite(tail) && tail >= 0.0 ? juce::jmin(tail, longestDefaultTailSeconds) : 0.0;
}

// Settings are applied only after loadPreparedPlugin has prepared the instance, and with the same
// block size.
LoadedPlugin loadAndSetUp(const CommandLine& command)
{
    auto loaded = loadPreparedPlugin(command.plugin, command.sampleRate, command.blockSize);
    applySettings(*loaded.instance, command.settings, command.blockSize);
    return loaded;
}

void runList(const CommandLine& command, std::ostream& out)
{
    auto loaded = loadAndSetUp(command);
    refreshHostView(*loaded.instance);
    out << describePlugin(*loaded.instance, loaded.description);
}

void runSaveState(const CommandLine& command, std::ostream& out)
{
    // The output file is created before the plug-in loads, so a missing or unwritable folder fails
    // first.
    OutputFile output(command.outputFile);
    auto loaded = loadAndSetUp(command);
    saveStateFile(*loaded.instance, output);
    out << "saved the state of " << loaded.description.name << " to " << command.outputFile.getFullPathName()
        << "\n";
}

void runRender(const CommandLine& command, std::ostream& out, std::ostream& status,
               const std::atomic<bool>& stopRequested)
{
    // Every input is checked before the plug-in loads, which is the slow part.
    const auto performance = readMidiFile(command.midiFile);
    OutputFile output(command.outputFile);
    auto loaded = loadAndSetUp(command);
    auto& instance = *loaded.instance;

    RenderLength length;
    length.sampleRate = command.sampleRate;
    // An explicit --tail wins, even 0; otherwise the plug-in's own capped tail is used.
    length.tailSeconds = command.tailSeconds.value_or(defaultTail(instance));
    // Used for the progress display and the summary line. Example: a last event at 10 s plus a 2 s
    // tail at 48000 Hz gives 576000 samples, which is 12 s.
    const auto seconds = static_cast<double>(renderedSampleCount(performance, length)) / command.sampleRate;

    // Progress is drawn only when stderr is a terminal, so logs that are redirected stay free of
    // it.
    const bool showProgress = !command.quiet && isatty(STDERR_FILENO) != 0;
    renderToWavFile(instance, performance, length, command.blockSize, command.format, output,
                    makeProgressDisplay(status, showProgress, seconds, stopRequested));

    out << "wrote " << command.outputFile.getFullPathName() << ": " << juce::String(seconds, 2) << " s, "
        << command.sampleRate << " Hz, " << instance.getTotalNumOutputChannels() << " channels, "
        << (command.format == WavSampleFormat::float32 ? "32-bit float" : "24-bit") << "\n";
}
} // namespace

void runCommand(const CommandLine& command, std::ostream& out, std::ostream& status,
                const std::atomic<bool>& stopRequested)
{
    switch (command.action)
    {
    case Action::help:
        out << usageText();
        return;
    case Action::list:
        runList(command, out);
        return;
    case Action::render:
        runRender(command, out, status, stopRequested);
        return;
    case Action::saveState:
        runSaveState(command, out);
        return;
    }
}

} // namespace tesk::render
