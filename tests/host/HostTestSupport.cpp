#include "HostTestSupport.h"

#include "ToolDeath.h"

#include <gtest/gtest.h>

namespace tesk::hosttest
{

namespace
{
constexpr int ticksPerBeat = 960;
constexpr double secondsPerBeat = 0.5; // 120 beats per minute
constexpr int microsecondsPerBeat = 500000;
constexpr int toolTimeoutMs = 120000;
} // namespace

juce::File pluginBundle()
{
    return juce::File(TESK_TEST_PLUGIN_BUNDLE);
}

juce::StringArray namesIn(const juce::File& folder)
{
    juce::StringArray names;
    // Hidden files count too: that is where an abandoned temporary output would hide.
    for (const auto& entry :
         juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
        names.add(entry.getFile().getFileName());
    names.sort(false);
    return names;
}

render::LoadedPlugin loadPreparedPlugin(double sampleRate, int blockSize)
{
    return render::loadPreparedPlugin(pluginBundle(), sampleRate, blockSize);
}

// juce::ChildProcess reports a child killed by a signal as exit code 0, so the tool runs under a
// shell that turns such a death into 128 + the signal's number, as shells do. The shell works in a
// scratch folder of its own with core files allowed, so that a death leaves its core there. A death
// fails the calling test with what the tool printed, the signal and a stack trace of every thread.
ToolResult runRenderTool(const juce::StringArray& arguments)
{
    const test::ScopedTempFolder coreFolder;
    const juce::File executable(TESK_TEST_RENDER_EXECUTABLE);
    juce::StringArray command{"/bin/sh", "-c", "cd \"$0\" || exit 125; ulimit -c unlimited 2>/dev/null; "
                                               "\"$@\"; exit $?",
                              coreFolder.get().getFullPathName(), executable.getFullPathName()};
    command.addArray(arguments);

    juce::ChildProcess process;
    ToolResult result;
    if (!process.start(command))
    {
        ADD_FAILURE() << "cannot start " << executable.getFullPathName();
        return result;
    }
    result.output = process.readAllProcessOutput();
    if (!process.waitForProcessToFinish(toolTimeoutMs))
    {
        process.kill();
        ADD_FAILURE() << "tesk-render did not finish: " << command.joinIntoString(" ");
        return result;
    }
    result.exitCode = static_cast<int>(process.getExitCode());
    if (diedOfSignal(result.exitCode))
        ADD_FAILURE() << "tesk-render " << arguments.joinIntoString(" ") << "\n"
                      << describeDeath(executable, result.exitCode, coreFolder.get())
                      << "having printed:\n" << result.output;
    return result;
}

void writeMidiFile(const juce::File& file, const std::vector<TimedEvent>& events)
{
    juce::MidiMessageSequence tempo;
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(microsecondsPerBeat), 0.0);

    juce::MidiMessageSequence track;
    for (const auto& event : events)
        track.addEvent(event.message, event.seconds / secondsPerBeat * ticksPerBeat);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(ticksPerBeat);
    midi.addTrack(tempo);
    midi.addTrack(track);

    file.deleteFile();
    juce::FileOutputStream stream(file);
    ASSERT_TRUE(stream.openedOk());
    ASSERT_TRUE(midi.writeTo(stream));
}

WavContents readWavFile(const juce::File& file)
{
    WavContents contents;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
    {
        ADD_FAILURE() << "not a readable WAV file: " << file.getFullPathName();
        return contents;
    }
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = static_cast<int>(reader->bitsPerSample);
    contents.usesFloatingPoint = reader->usesFloatingPointData;
    contents.audio.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&contents.audio, 0, static_cast<int>(reader->lengthInSamples), 0, true, true);
    return contents;
}

} // namespace tesk::hosttest
