// The block callback hands the engine the host's timeline position while the transport plays, and
// nothing while it stands still or when there is no playhead (a live keyboard, the Standalone).
#include "core/ProcessBlock.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{

// A playhead the tests steer with three flags: no position at all, a position without a sample
// time, or a position whose playing state and sample time are set.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    bool playing = false;
    bool hasPosition = true;
    bool hasSamples = true;
    juce::int64 samples = 0;

    // An empty Optional stands for a host that cannot report a position; when hasSamples is off,
    // the sample time is simply never set in the returned info.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying(playing);
        if (hasSamples)
            info.setTimeInSamples(samples);
        return info;
    }
};

// Runs one 64-sample block and returns what the engine was told about the timeline. The engine
// must be told exactly once per block, even when there is no position. Returning nullopt when
// nothing was recorded lets the caller's own check still run after the size check fails.
std::optional<int64_t> handedOver(TeskPianoProcessor& processor)
{
    test::RecordingEngine engine;
    juce::AudioBuffer<float> buffer(2, 64);
    processor.processBlockWith(engine, buffer, juce::MidiBuffer());
    EXPECT_EQ(engine.timeline.size(), 1u);
    return engine.timeline.empty() ? std::nullopt : engine.timeline.front();
}

TEST(TimelineHandOver, NoneWithoutAPlayhead)
{
    TeskPianoProcessor processor;
    processor.setPlayHead(nullptr);
    EXPECT_EQ(handedOver(processor), std::nullopt);
}

// Each step changes one flag and keeps the earlier ones, so every later case differs from a
// playing transport with samples in one respect only.
TEST(TimelineHandOver, ThePositionInSamplesOnlyWhileThePlayheadPlays)
{
    TeskPianoProcessor processor;
    TestPlayHead playHead;
    processor.setPlayHead(&playHead);

    // The position is set before play starts, so the first check shows that a stopped transport
    // hands over nothing even when the time is known.
    playHead.samples = 123456789;
    EXPECT_EQ(handedOver(processor), std::nullopt) << "stopped";
    playHead.playing = true;
    EXPECT_EQ(handedOver(processor), std::optional<int64_t>(123456789));
    playHead.hasSamples = false;
    EXPECT_EQ(handedOver(processor), std::nullopt) << "a position without samples";
    playHead.hasPosition = false;
    EXPECT_EQ(handedOver(processor), std::nullopt) << "a playhead that knows nothing";
    // The processor keeps a pointer to the local playhead, which is destroyed before the
    // processor; detaching it first means the processor never points at a destroyed playhead.
    processor.setPlayHead(nullptr);
}

} // namespace
} // namespace tesk
