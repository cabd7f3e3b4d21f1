/*
 * Turns the arguments after the program name into a CommandLine. The first word picks the action.
 * Each later word is either an option, which takes its value from the next argument, or a
 * positional file path. Option values are range-checked as they are met, and the number of paths
 * is checked against the action only once every argument has been read. Relative paths resolve
 * against the working directory.
 */
#include "CommandLine.h"

#include "Failure.h"
#include "NumberText.h"

namespace tesk::render
{

namespace
{
// Inclusive limits for --rate, --block and --tail. A value outside them fails with a message that
// prints these limits.
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 768000.0;
constexpr int smallestBlock = 1;
constexpr int largestBlock = 65536;
constexpr double longestTailSeconds = 600.0;

// getChildFile joins a relative argument to the working directory and keeps an absolute one as it
// stands.
juce::File fileFromArgument(const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(argument);
}

// The text check comes first because getDoubleValue reads "abc" as 0, which would pass a range
// that includes 0, such as that of --tail. Bounds are inclusive: --rate 8000 passes and 7999
// fails.
double numberFromArgument(const juce::String& option, const juce::String& text, double lowest, double highest)
{
    if (!isNumberText(text))
        throw Failure(option.toStdString() + " needs a number, not \"" + text.toStdString() + "\"");
    const auto value = text.trim().getDoubleValue();
    if (value < lowest || value > highest)
        throw Failure(option.toStdString() + " must be between " + juce::String(lowest).toStdString() + " and "
                      + juce::String(highest).toStdString());
    return value;
}

// Splits at the first "=", so "gain=a=b" gives key "gain" and value "a=b". Both sides are trimmed,
// and neither may be empty.
ParameterSetting settingFromArgument(const juce::String& text)
{
    const auto key = text.upToFirstOccurrenceOf("=", false, false).trim();
    const auto value = text.fromFirstOccurrenceOf("=", false, false).trim();
    if (!text.contains("=") || key.isEmpty() || value.isEmpty())
        throw Failure("--param needs ID=VALUE, not \"" + text.toStdString() + "\"");
    return {key, value};
}

Action actionFromArgument(const juce::String& word)
{
    if (word == "list")
        return Action::list;
    if (word == "render")
        return Action::render;
    if (word == "save-state")
        return Action::saveState;
    if (word == "help" || word == "--help" || word == "-h")
        return Action::help;
    throw Failure("unknown command \"" + word.toStdString() + "\" (use list, render or save-state)");
}

// Each action takes the plug-in path first; save-state adds the state file, and render adds the
// MIDI input and the WAV output. Help never gets here, because parseCommandLine returns before
// asking.
size_t positionalCount(Action action)
{
    switch (action)
    {
    case Action::list:
        return 1;
    case Action::render:
        return 3;
    case Action::saveState:
        return 2;
    case Action::help:
        break;
    }
    return 0;
}
} // namespace

CommandLine parseCommandLine(const juce::StringArray& arguments)
{
    CommandLine command;
    if (arguments.isEmpty())
        return command;

    command.action = actionFromArgument(arguments[0]);
    // Help returns at once, so any words after it, even unknown options, are ignored.
    if (command.action == Action::help)
        return command;

    juce::StringArray positional;
    for (int i = 1; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Consumes the following argument by advancing i, so the loop does not also see it as a
        // positional path. An option given as the last argument fails instead of reading past the
        // end.
        const auto takeValue = [&]() -> juce::String
        {
            if (i + 1 >= arguments.size())
                throw Failure(argument.toStdString() + " needs a value");
            return arguments[++i];
        };

        // Options may sit anywhere among the paths and may repeat: a second --rate replaces the
        // first, while each --param appends. --block is parsed as a number and rounded, so "512.4"
        // gives 512. A word with a single dash, such as "-x", is taken as a positional path.
        if (argument == "--rate")
            command.sampleRate = numberFromArgument(argument, takeValue(), lowestSampleRate, highestSampleRate);
        else if (argument == "--block")
            command.blockSize = juce::roundToInt(numberFromArgument(argument, takeValue(), smallestBlock, largestBlock));
        else if (argument == "--tail")
            command.tailSeconds = numberFromArgument(argument, takeValue(), 0.0, longestTailSeconds);
        else if (argument == "--program")
            command.settings.program = takeValue();
        else if (argument == "--param")
            command.settings.parameters.push_back(settingFromArgument(takeValue()));
        else if (argument == "--load-state")
            command.settings.stateFile = fileFromArgument(takeValue());
        else if (argument == "--float")
            command.format = WavSampleFormat::float32;
        else if (argument == "--quiet")
            command.quiet = true;
        else if (argument.startsWith("--"))
            throw Failure("unknown option " + argument.toStdString());
        else
            positional.add(argument);
    }

    // Example: "render a.vst3 in.mid" fails with "takes 3 files, got 2".
    const auto expected = positionalCount(command.action);
    if (static_cast<size_t>(positional.size()) != expected)
        throw Failure("\"" + arguments[0].toStdString() + "\" takes " + std::to_string(expected) + " file"
                      + (expected == 1 ? "" : "s") + ", got " + std::to_string(positional.size())
                      + " (see tesk-render help)");

    // The size check above guarantees that every index used below exists.
    command.plugin = fileFromArgument(positional[0]);
    if (command.action == Action::render)
    {
        command.midiFile = fileFromArgument(positional[1]);
        command.outputFile = fileFromArgument(positional[2]);
    }
    else if (command.action == Action::saveState)
    {
        command.outputFile = fileFromArgument(positional[1]);
    }
    return command;
}

juce::String usageText()
{
    return "tesk-render: a headless VST3 host for listing, rendering and keeping plug-in states.\n"
           "\n"
           "Usage:\n"
           "  tesk-render list       PLUGIN.vst3 [settings]\n"
           "  tesk-render render     PLUGIN.vst3 INPUT.mid OUTPUT.wav [settings] [render options]\n"
           "  tesk-render save-state PLUGIN.vst3 STATE-FILE [settings]\n"
           "\n"
           "Settings, applied in this order:\n"
           "  --load-state FILE      start from a state saved with save-state\n"
           "  --program NAME|NUMBER  select a program\n"
           "  --param ID=VALUE       set a parameter in its own units (ID, VST3 number or name; repeatable)\n"
           "\n"
           "Render options:\n"
           "  --rate HZ              sample rate (default 48000)\n"
           "  --block SAMPLES        largest block size (default 512)\n"
           "  --tail SECONDS         time rendered after the last MIDI event (default: the plug-in's tail)\n"
           "  --float                32-bit float samples instead of 24-bit\n"
           "  --quiet                no progress display\n";
}

} // namespace tesk::render
