// Renders that come out the same every time, through the built bundle as a DAW loads it: two runs
// of tesk-render, a start from a position against a render from the start, and a second pass of
// a performance after stopping and rewinding in the same instance.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace tesk::hosttest
{
namespace
{

constexpr double sampleRate = 48000.0;

// A DAW's transport: a position in samples from the start of the timeline, playing or stopped.
class TimelinePlayHead : public juce::AudioPlayHead
{
public:
    juce::int64 position = 0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setTimeInSamples(position);
        info.setTimeInSeconds(static_cast<double>(position) / sampleRate);
        return info;
    }
};

struct TimelineEvent
{
    juce::int64 position; // samples from the start of the timeline
    juce::MidiMessage message;
};

// Plays the timeline from `from` to `to` in blocks of at most blockSize, the playhead at each
// block's first sample, every event in the block that holds it; returns what the instance wrote.
// A controller starts a block of its own, as tesk-render does it: a JUCE host puts a block's
// controller changes at its first sample.
juce::AudioBuffer<float> playTimeline(juce::AudioPluginInstance& instance, TimelinePlayHead& playHead,
                                      const std::vector<TimelineEvent>& events, juce::int64 from, juce::int64 to,
                                      int blockSize)
{
    const auto length = static_cast<int>(to - from);
    juce::AudioBuffer<float> out(2, length);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    playHead.playing = true;
    for (juce::int64 start = from; start < to;)
    {
        auto blockEnd = std::min<juce::int64>(start + blockSize, to);
        for (const auto& event : events)
            if (event.message.isController() && event.position > start && event.position < blockEnd)
                blockEnd = event.position;
        const int count = static_cast<int>(blockEnd - start);
        midi.clear();
        for (const auto& event : events)
            if (event.position >= start && event.position < start + count)
                midi.addEvent(event.message, static_cast<int>(event.position - start));
        playHead.position = start;
        juce::AudioBuffer<float> view(block.getArrayOfWritePointers(), 2, count);
        view.clear();
        instance.processBlock(view, midi);
        for (int channel = 0; channel < 2; ++channel)
            out.copyFrom(channel, static_cast<int>(start - from), view, channel, 0, count);
        start = blockEnd;
    }
    return out;
}

// Where two renders first differ, or nothing when they are the same bit for bit.
std::string firstDifference(const juce::AudioBuffer<float>& a, int aFrom, const juce::AudioBuffer<float>& b,
                            int bFrom, int length)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        const float* x = a.getReadPointer(channel, aFrom);
        const float* y = b.getReadPointer(channel, bFrom);
        for (int i = 0; i < length; ++i)
            if (std::memcmp(x + i, y + i, sizeof(float)) != 0)
            {
                std::ostringstream text;
                text.precision(9);
                text << "channel " << channel << ", sample " << i << " of the stretch: " << x[i] << " against "
                     << y[i];
                return text.str();
            }
    }
    return {};
}

// A few seconds of playing that starts `at` samples into the timeline: chords and a melody under
// the sustain pedal, a repeated note.
std::vector<TimelineEvent> performanceFrom(juce::int64 at)
{
    using M = juce::MidiMessage;
    const auto s = [at](double seconds) { return at + static_cast<juce::int64>(seconds * sampleRate); };
    return {
        {s(0.2), M::controllerEvent(1, 64, 127)},
        {s(0.25), M::noteOn(1, 48, 0.7f)},
        {s(0.25), M::noteOn(1, 55, 0.6f)},
        {s(0.25), M::noteOn(1, 64, 0.6f)},
        {s(0.61), M::noteOn(1, 72, 0.9f)},
        {s(0.83), M::noteOn(1, 72, 0.5f)},
        {s(1.0), M::noteOff(1, 48)},
        {s(1.0), M::noteOff(1, 55)},
        {s(1.0), M::noteOff(1, 64)},
        {s(1.17), M::controllerEvent(1, 64, 0)},
        {s(1.3), M::noteOn(1, 79, 1.0f)},
        {s(1.31), M::noteOn(1, 36, 0.8f)},
        {s(2.0), M::noteOff(1, 72)},
        {s(2.0), M::noteOff(1, 79)},
        {s(2.4), M::noteOff(1, 36)},
    };
}

double peakOf(const juce::AudioBuffer<float>& audio)
{
    return std::max(audio.getMagnitude(0, 0, audio.getNumSamples()), audio.getMagnitude(1, 0, audio.getNumSamples()));
}

// Two renders of one file are the same file, and so is a third one played in blocks of another size.
TEST(ReproducibleRender, TwoRendersOfOneMidiFileAreIdenticalWhateverTheBlockSize)
{
    using M = juce::MidiMessage;
    test::ScopedTempFolder scratch;
    const auto midi = scratch / "in.mid";
    writeMidiFile(midi, {{0.2, M::controllerEvent(1, 64, 127)},
                         {0.25, M::noteOn(1, 48, 0.7f)},
                         {0.25, M::noteOn(1, 60, 0.6f)},
                         {0.7, M::noteOn(1, 67, 0.9f)},
                         {1.1, M::pitchWheel(1, 9000)},
                         {1.5, M::controllerEvent(1, 64, 0)},
                         {1.5, M::noteOff(1, 48)},
                         {1.5, M::noteOff(1, 60)},
                         {2.0, M::noteOff(1, 67)}});

    std::vector<juce::File> renders;
    for (const auto& [name, block] : {std::pair{"first.wav", "512"}, {"second.wav", "512"}, {"blocks-of-100.wav", "100"}})
    {
        renders.push_back(scratch / name);
        const auto result = runRenderTool({"render", pluginBundle().getFullPathName(), midi.getFullPathName(),
                                           renders.back().getFullPathName(), "--float", "--tail", "2", "--block",
                                           block, "--quiet"});
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }
    const auto first = readWavFile(renders[0]).audio;
    EXPECT_GT(peakOf(first), 0.01);
    for (size_t i = 1; i < renders.size(); ++i)
        EXPECT_TRUE(renders[0].hasIdenticalContentTo(renders[i]))
            << renders[i].getFileName() << ": "
            << firstDifference(first, 0, readWavFile(renders[i]).audio, 0, first.getNumSamples());
}

// Playback started at P sounds, from P on, as a render started at 0 does: the drift and the
// ambience swing are the position's. P lies on no block boundary of the render from 0, and the two
// renders use blocks of different sizes: nothing the engine does depends on where a host cuts its
// blocks.
TEST(ReproducibleRender, PlaybackStartedAtAPositionMatchesTheRenderFromTheStart)
{
    constexpr int blockSize = 512, otherBlockSize = 441;
    constexpr juce::int64 startAt = 512077; // 10.67 s: the phases are far from where they start
    const juce::int64 end = startAt + static_cast<juce::int64>(12.0 * sampleRate); // past where the tails are cut
    const auto events = performanceFrom(startAt);

    auto fromZero = loadPreparedPlugin(sampleRate, blockSize);
    TimelinePlayHead zeroHead;
    fromZero.instance->setPlayHead(&zeroHead);
    const auto whole = playTimeline(*fromZero.instance, zeroHead, events, 0, end, blockSize);
    fromZero.instance->setPlayHead(nullptr);

    auto fromP = loadPreparedPlugin(sampleRate, otherBlockSize);
    TimelinePlayHead startHead;
    fromP.instance->setPlayHead(&startHead);
    const auto started = playTimeline(*fromP.instance, startHead, events, startAt, end, otherBlockSize);
    fromP.instance->setPlayHead(nullptr);

    EXPECT_GT(peakOf(started), 0.05) << "the performance sounds";
    const int lastSecond = started.getNumSamples() - static_cast<int>(sampleRate);
    EXPECT_EQ(std::max(started.getMagnitude(0, lastSecond, static_cast<int>(sampleRate)),
                       started.getMagnitude(1, lastSecond, static_cast<int>(sampleRate))),
              0.0f)
        << "the tails were cut within the comparison";
    EXPECT_EQ(firstDifference(started, 0, whole, static_cast<int>(startAt), static_cast<int>(end - startAt)), "");
}

// A DAW plays a performance, stops for two seconds, rewinds to 0 and plays it again in the same
// instance: the second pass is the first, bit for bit, once the first one's tails have died away.
TEST(ReproducibleRender, ASecondPassAfterStoppingAndRewindingMatchesTheFirst)
{
    constexpr int blockSize = 256;
    const auto events = performanceFrom(static_cast<juce::int64>(0.3 * sampleRate));
    const auto end = static_cast<juce::int64>(9.0 * sampleRate); // the last note ends at 2.7 s

    auto loaded = loadPreparedPlugin(sampleRate, blockSize);
    TimelinePlayHead playHead;
    loaded.instance->setPlayHead(&playHead);
    const auto first = playTimeline(*loaded.instance, playHead, events, 0, end, blockSize);

    // Stopped: the transport stands where it stopped while the host goes on calling.
    playHead.playing = false;
    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer none;
    for (int i = 0; i < static_cast<int>(2.0 * sampleRate / blockSize); ++i)
    {
        block.clear();
        loaded.instance->processBlock(block, none);
    }

    const auto second = playTimeline(*loaded.instance, playHead, events, 0, end, blockSize);
    loaded.instance->setPlayHead(nullptr);

    EXPECT_GT(peakOf(first), 0.05) << "the performance sounds";
    EXPECT_EQ(firstDifference(second, 0, first, 0, static_cast<int>(end)), "");
}

} // namespace
} // namespace tesk::hosttest
