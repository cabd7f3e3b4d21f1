// Every bad input makes tesk-render stop with one clear message, exit code 1 and no output.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace tesk::hosttest
{
namespace
{

// The folder a case works in: a valid MIDI file, a text file posing as MIDI, a bundle-shaped
// folder holding no plug-in, and a saved state that is not one.
struct ErrorFixtureFiles
{
    // Every fixture file is built before the tool runs, so each case points at real paths. output
    // and stateOutput are only named and never created, so their staying absent is part of what
    // the test checks.
    explicit ErrorFixtureFiles(const test::ScopedTempFolder& scratch)
        : midi(scratch / "notes.mid"),
          textFile(scratch / "notes.txt"),
          fakeBundle(scratch / "Fake.vst3"),
          output(scratch / "out.wav"),
          stateOutput(scratch / "state.xml")
    {
        // A note-on at 0 s and its note-off at 0.5 s make a short valid file. Cases that fail for
        // another reason then get past the MIDI check.
        writeMidiFile(midi, {{0.0, juce::MidiMessage::noteOn(1, 60, 0.8f)}, {0.5, juce::MidiMessage::noteOff(1, 60)}});
        textFile.replaceWithText("not a MIDI file\n");
        // The library sits at Contents/x86_64-linux/Fake.so, where a Linux VST3 bundle keeps its
        // binary. The folder therefore has a bundle's shape, and the refusal expected is the one
        // for a plug-in that does not load.
        const auto library = fakeBundle.getChildFile("Contents").getChildFile("x86_64-linux").getChildFile("Fake.so");
        // JUCE's createDirectory also makes missing parents, so Contents and x86_64-linux both
        // exist before the text is written into them.
        library.getParentDirectory().createDirectory();
        library.replaceWithText("not a shared library\n");
    }

    // fakeBundle doubles as an existing folder for OutputIsAFolder, and textFile doubles as a
    // parent that is a file for OutputInsideAFile.
    juce::File midi, textFile, fakeBundle, output, stateOutput;
};

// One refused command line: a name for the test id, a function that builds the arguments, and a
// fragment the single error line must hold.
struct ErrorCase
{
    const char* name;
    // The arguments are a function of the fixture because the paths exist only once each case's
    // own scratch folder is made.
    std::function<juce::StringArray(const ErrorFixtureFiles&)> arguments;
    // The fragment is matched with contains, so it may sit anywhere after the "tesk-render: error:
    // " prefix.
    const char* message;
};

// Cases show by name in test output.
void PrintTo(const ErrorCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

juce::String bundle()
{
    // This is the real built plug-in, used wherever a case's fault lies elsewhere, so that only
    // the check under test can refuse.
    return pluginBundle().getFullPathName();
}

// Each entry changes one thing from a working command line. For example, "vol=20" exceeds the
// -60.0 to 6.0 range named in its message, and "10" is matched as an unknown program rather than
// parsed as a number the tool accepts.
const ErrorCase errorCases[] = {
    {"MissingMidiFile",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getSiblingFile("absent.mid").getFullPathName(), f.output.getFullPathName()}; },
     "MIDI file not found"},
    {"NotAMidiFile",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.textFile.getFullPathName(), f.output.getFullPathName()}; },
     "not a Standard MIDI File"},
    {"MissingBundle",
     [](const auto& f) { return juce::StringArray{"render", f.midi.getSiblingFile("Absent.vst3").getFullPathName(), f.midi.getFullPathName(), f.output.getFullPathName()}; },
     "plug-in bundle not found"},
    {"BundleThatDoesNotLoad",
     [](const auto& f) { return juce::StringArray{"render", f.fakeBundle.getFullPathName(), f.midi.getFullPathName(), f.output.getFullPathName()}; },
     "not a VST3 plug-in that loads"},
    {"UnknownParameter",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName(), f.output.getFullPathName(), "--param", "loudness=1"}; },
     "unknown parameter \"loudness\""},
    {"ParameterOutOfRange",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName(), f.output.getFullPathName(), "--param", "vol=20"}; },
     "takes -60.0 to 6.0"},
    {"ParameterValueNotANumber",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName(), f.output.getFullPathName(), "--param", "tune=sharp"}; },
     "needs a number"},
    {"UnknownProgram",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName(), f.output.getFullPathName(), "--program", "Cathedral"}; },
     "unknown program \"Cathedral\""},
    {"ProgramNumberPastTheLast",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName(), f.output.getFullPathName(), "--program", "10"}; },
     "unknown program \"10\""},
    {"OutputFolderMissing",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName(), f.output.getSiblingFile("absent").getChildFile("out.wav").getFullPathName()}; },
     "does not exist"},
    {"OutputInsideAFile",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName(), f.textFile.getChildFile("out.wav").getFullPathName()}; },
     "does not exist"},
    {"OutputIsAFolder",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName(), f.fakeBundle.getFullPathName()}; },
     "it is a folder"},
    {"StateToLoadIsNotAState",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName(), f.output.getFullPathName(), "--load-state", f.textFile.getFullPathName()}; },
     "not a saved plug-in state"},
    {"StateToSaveWithUnknownProgram",
     [](const auto& f) { return juce::StringArray{"save-state", bundle(), f.stateOutput.getFullPathName(), "--program", "Cathedral"}; },
     "unknown program"},
    {"StateToSaveInMissingFolder",
     [](const auto& f) { return juce::StringArray{"save-state", bundle(), f.output.getSiblingFile("absent").getChildFile("s.xml").getFullPathName()}; },
     "does not exist"},
    {"BadSampleRate",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName(), f.output.getFullPathName(), "--rate", "fast"}; },
     "--rate needs a number"},
    {"TailWithoutDigits",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName(), f.output.getFullPathName(), "--tail", "."}; },
     "--tail needs a number"},
    {"MissingArgument",
     [](const auto& f) { return juce::StringArray{"render", bundle(), f.midi.getFullPathName()}; },
     "takes 3 files"},
};

class RendererErrors : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(RendererErrors, ExitNonZeroWithOneMessageAndNoOutput)
{
    // A fresh scratch folder per case keeps one case's leftovers out of another's before/after
    // comparison.
    const auto& errorCase = GetParam();
    test::ScopedTempFolder scratch;
    const ErrorFixtureFiles files(scratch);
    // The file names are taken after the fixture exists, so only files the tool itself creates or
    // deletes change the comparison at the end.
    const auto before = namesIn(scratch.get());

    const auto result = runRenderTool(errorCase.arguments(files));

    // EXPECT rather than ASSERT, so a wrong code still lets the message checks report.
    EXPECT_EQ(result.exitCode, 1) << "the tool's exit code for a refused input";
    auto lines = juce::StringArray::fromLines(result.output.trim());
    // Debug builds of JUCE (the tool's and the loaded plug-in's) announce their version, and its
    // hosting code asserts about the broken bundles these cases feed it; neither is the tool's.
    for (int i = lines.size(); --i >= 0;)
        if (lines[i] == "JUCE v" + juce::String(JUCE_MAJOR_VERSION) + "." + juce::String(JUCE_MINOR_VERSION) + "."
                            + juce::String(JUCE_BUILDNUMBER)
            || lines[i].startsWith("JUCE Assertion failure in juce_"))
            lines.remove(i);
    // ASSERT, because lines[0] is read next. On failure the whole raw output is printed.
    ASSERT_EQ(lines.size(), 1) << result.output;
    EXPECT_TRUE(lines[0].startsWith("tesk-render: error: ")) << result.output;
    EXPECT_TRUE(lines[0].contains(errorCase.message)) << result.output;
    // Comparing names shows that no output, state or partial file was left, and that no fixture
    // file was removed.
    EXPECT_EQ(namesIn(scratch.get()), before) << "left behind: " << namesIn(scratch.get()).joinIntoString(", ");
}

// The lambda names each generated test after its case. gtest needs these names to be letters,
// digits or underscores, as every entry's name is.
INSTANTIATE_TEST_SUITE_P(Host, RendererErrors, testing::ValuesIn(errorCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace tesk::hosttest
