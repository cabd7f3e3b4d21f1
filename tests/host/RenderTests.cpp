// Rendering MIDI through the built bundle: file length and format, timing, and the controller path.
#include "HostTestSupport.h"
#include "support/Levels.h"
#include "OfflineRenderer.h"
#include "PluginSettings.h"
#include "StateFile.h"
#include "WavOutput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tesk::hosttest
{
namespace
{

// Must equal the time of the last event in shortPerformance, because the expected file length is
// measured from it.
constexpr double lastEventSeconds = 2.0;
// Both the pedal and the first notes sit at this time; the silence check relies on nothing
// sounding earlier.
constexpr double firstNoteSeconds = 0.25;

// Two seconds of playing: chords under the pedal, a repeated note, a pedal change, a bend.
std::vector<TimedEvent> shortPerformance()
{
    using M = juce::MidiMessage;
    // Note 67 is struck at 0.5 s and again at 0.75 s with no note-off in between, so the second
    // strike hits a note that is still sounding.
    return {
        {firstNoteSeconds, M::controllerEvent(1, 64, 127)},
        {firstNoteSeconds, M::noteOn(1, 48, 0.7f)},
        {firstNoteSeconds, M::noteOn(1, 64, 0.6f)},
        {0.5, M::noteOn(1, 67, 0.9f)},
        {0.75, M::noteOn(1, 67, 0.5f)},
        {1.0, M::controllerEvent(1, 64, 0)},
        {1.0, M::noteOff(1, 48)},
        {1.0, M::noteOff(1, 64)},
        {1.25, M::pitchWheel(1, 10000)},
        {1.5, M::noteOn(1, 72, 1.0f)},
        {lastEventSeconds, M::noteOff(1, 67)},
        {lastEventSeconds, M::noteOff(1, 72)},
    };
}

// The fields map onto the tool's --rate, --block, --tail and --float options.
struct RenderCase
{
    const char* name;
    double sampleRate;
    int blockSize;
    double tailSeconds;
    bool floatSamples;
};

// Cases show by name in test output.
void PrintTo(const RenderCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// Rates and block sizes vary together, including a block size of 1000 that is not a power of two,
// so file length and timing are not tied to one combination.
const RenderCase renderCases[] = {
    {"Pcm24At44100", 44100.0, 256, 1.5, false},
    {"FloatAt96000OddBlocks", 96000.0, 1000, 0.25, true},
    {"Pcm24At48000TinyBlocks", 48000.0, 32, 0.5, false},
};

class RenderedFile : public testing::TestWithParam<RenderCase>
{
};

TEST_P(RenderedFile, LastsUntilTheLastEventPlusTheTailAtTheChosenRate)
{
    const auto& renderCase = GetParam();
    test::ScopedTempFolder scratch;
    const auto midi = scratch / "in.mid";
    const auto wav = scratch / "out.wav";
    writeMidiFile(midi, shortPerformance());

    juce::StringArray arguments{"render", pluginBundle().getFullPathName(), midi.getFullPathName(),
                                wav.getFullPathName(), "--rate", juce::String(renderCase.sampleRate),
                                "--block", juce::String(renderCase.blockSize), "--tail",
                                juce::String(renderCase.tailSeconds), "--quiet"};
    // Without --float the file is expected to hold 24-bit PCM; with it, 32-bit floating point, as
    // checked below.
    if (renderCase.floatSamples)
        arguments.add("--float");

    const auto result = runRenderTool(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The folder must hold exactly the input and the output: namesIn lists hidden names too, so a
    // leftover temporary output would fail here.
    ASSERT_EQ(namesIn(scratch.get()), juce::StringArray({"in.mid", "out.wav"}))
        << namesIn(scratch.get()).joinIntoString(", ") << "\n" << result.output;

    const auto contents = readWavFile(wav);
    EXPECT_EQ(contents.sampleRate, renderCase.sampleRate);
    EXPECT_EQ(contents.bitsPerSample, renderCase.floatSamples ? 32 : 24);
    EXPECT_EQ(contents.usesFloatingPoint, renderCase.floatSamples);
    EXPECT_EQ(contents.audio.getNumChannels(), 2);
    // For the three cases: (2.0 + 1.5) × 44100 = 154350, 2.25 × 96000 = 216000 and 2.5 × 48000 =
    // 120000 samples.
    const auto expectedSamples = std::llround((lastEventSeconds + renderCase.tailSeconds) * renderCase.sampleRate);
    EXPECT_EQ(contents.audio.getNumSamples(), expectedSamples);

    for (int channel = 0; channel < contents.audio.getNumChannels(); ++channel)
    {
        EXPECT_TRUE(test::allFinite(contents.audio.getReadPointer(channel), size_t(contents.audio.getNumSamples())))
            << "non-finite sample in channel " << channel;
    }
}

// Test names end with each case's name instead of its index.
INSTANTIATE_TEST_SUITE_P(Host, RenderedFile, testing::ValuesIn(renderCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Kept apart from the format checks above: it needs an engine that makes sound.
TEST(RenderedSound, IsSilentBeforeTheFirstNoteAndAudibleFromIt)
{
    constexpr double sampleRate = 48000.0;
    constexpr float silence = 1.0e-4f;     // -80 dBFS
    constexpr float audibleRms = 1.0e-3f;  // -60 dBFS
    // 0.005 s at 48 kHz is 240 samples.
    constexpr double onsetWindowSeconds = 0.005;

    test::ScopedTempFolder scratch;
    const auto midi = scratch / "in.mid";
    const auto wav = scratch / "out.wav";
    writeMidiFile(midi, shortPerformance());
    const auto result = runRenderTool({"render", pluginBundle().getFullPathName(), midi.getFullPathName(),
                                       wav.getFullPathName(), "--rate", "48000", "--tail", "1", "--quiet"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto contents = readWavFile(wav);
    const auto& audio = contents.audio;
    ASSERT_GT(audio.getNumSamples(), 0);
    ASSERT_TRUE(test::allFinite(audio));

    // 0.25 × 48000 = 12000 samples; everything before this point must stay below -80 dBFS.
    const auto firstNote = static_cast<int>(firstNoteSeconds * sampleRate);
    EXPECT_LT(test::peakOf(audio, 0, 0, firstNote), silence) << "sound before the first note";

    // onsetEnd = 12000 + 240 = 12240, so the note must already rise above silence within 240
    // samples of its start.
    const auto onsetEnd = firstNote + static_cast<int>(onsetWindowSeconds * sampleRate);
    EXPECT_GT(test::peakOf(audio, 0, firstNote, onsetEnd - firstNote), silence) << "the first note starts late";

    // 2.0 × 48000 − 12000 = 84000 samples, from the first note to the last event. Each channel's
    // RMS over this span must exceed -60 dBFS.
    const auto playing = static_cast<int>(lastEventSeconds * sampleRate) - firstNote;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        EXPECT_GT(audio.getRMSLevel(channel, firstNote, playing), audibleRms) << "channel " << channel;
}

// A controller inside a block reaches the plug-in (JUCE places it at the start of the block the
// renderer cuts for it); the plug-in's own state shows the pedal it moved.
TEST(RenderedControllers, SustainControllerMovesThePluginsPedalParameter)
{
    constexpr int blockSize = 512;
    auto loaded = loadPreparedPlugin(48000.0, blockSize);
    auto& instance = *loaded.instance;

    render::MidiPerformance performance;
    performance.events.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f).withTimeStamp(0.1));
    // 0.2003 s × 48000 ≈ 9614 samples. That falls inside the 512-sample block starting at 9216,
    // not on a block boundary, so the renderer must cut a block at the controller.
    performance.events.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127).withTimeStamp(0.2003));
    performance.lastEventSeconds = 0.2003;

    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::MemoryOutputStream>();
    const auto writer = render::createWavWriter(stream, 48000.0, 2, 24);
    ASSERT_NE(writer, nullptr);
    render::renderPerformance(instance, performance, {48000.0, 0.05}, blockSize, *writer, {});

    const auto state = render::pluginStateXml(instance);
    ASSERT_NE(state, nullptr);
    const auto* sustain = state->getChildByAttribute("id", "sustain");
    ASSERT_NE(sustain, nullptr) << state->toString();
    // Controller value 127 must leave the stored sustain value fully on.
    EXPECT_DOUBLE_EQ(sustain->getDoubleAttribute("value"), 1.0);

    render::refreshHostView(instance);
    // The host-side text is read only after refreshHostView. Index 0 is the sustain parameter, the
    // first in host order.
    EXPECT_EQ(instance.getParameters()[0]->getCurrentValueAsText(), "On (127)");
}

// controllers are sample positions, total is the number of samples to render, and each expected
// block is a start and a length.
struct BlockPlanCase
{
    const char* name;
    std::vector<juce::int64> controllers;
    juce::int64 total;
    int blockSize;
    std::vector<render::BlockSpan> expected;
};

// Cases show by name in test output.
void PrintTo(const BlockPlanCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// Tracing the unsorted case: positions become 100, 700 and 1500, and 1500 lies beyond the 1200
// total. A cut at 100 gives {0, 100}. Full blocks resume with {100, 512}, ending at 612. The cut
// at 700 gives {612, 88}, and the rest is {700, 500}.
const BlockPlanCase blockPlanCases[] = {
    {"PlainBlocksWithAShortLastOne", {}, 1100, 512, {{0, 512}, {512, 512}, {1024, 76}}},
    {"ControllerInsideABlockStartsANewOne", {300}, 1024, 512, {{0, 300}, {300, 512}, {812, 212}}},
    {"ControllersAtBlockStartsChangeNothing", {0, 512}, 1024, 512, {{0, 512}, {512, 512}}},
    {"SeveralControllersUnsortedAndRepeated", {700, 100, 100, 1500}, 1200, 512,
     {{0, 100}, {100, 512}, {612, 88}, {700, 500}}},
    {"NothingToRender", {10}, 0, 512, {}},
};

class BlockPlan : public testing::TestWithParam<BlockPlanCase>
{
};

TEST_P(BlockPlan, CutsAtEveryControllerAndAtTheBlockSize)
{
    const auto& planCase = GetParam();
    // With a total of zero, the plan is empty even when a controller is listed.
    const auto blocks = render::planBlocks(planCase.controllers, planCase.total, planCase.blockSize);
    ASSERT_EQ(blocks.size(), planCase.expected.size());
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(blocks[i].start, planCase.expected[i].start) << "block " << i;
        EXPECT_EQ(blocks[i].length, planCase.expected[i].length) << "block " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Host, BlockPlan, testing::ValuesIn(blockPlanCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace tesk::hosttest
