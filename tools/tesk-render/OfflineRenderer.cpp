/*
 * Renders a MIDI performance through a plug-in instance block by block. Event times become sample
 * positions, and the parameter-like events add extra block cuts. Each block gets its due MIDI
 * events, a playhead position and a cleared buffer, then a processBlock call, and is written out.
 * The playhead stays installed only while renderPerformance runs, including when a Failure leaves
 * it early.
 */
#include "OfflineRenderer.h"

#include "Failure.h"

#include <algorithm>
#include <cmath>

namespace tesk::render
{

namespace
{
// Messages a JUCE host turns into parameter changes instead of timed events.
bool becomesParameterChange(const juce::MidiMessage& message)
{
    return message.isController() || message.isPitchWheel() || message.isChannelPressure();
}

juce::int64 samplePosition(double seconds, double sampleRate)
{
    // Rounds to the nearest sample: 1.5 s at 44100 Hz is 66150, and 0.00001 s at 48000 Hz is 0.48,
    // which rounds to 0.
    return static_cast<juce::int64>(std::llround(seconds * sampleRate));
}

// The transport of a DAW exporting from the start of its timeline: playing, at each block's
// first sample.
class ExportPlayHead : public juce::AudioPlayHead
{
public:
    explicit ExportPlayHead(double rate) : sampleRate(rate) {}

    void moveTo(juce::int64 newPosition) noexcept { position = newPosition; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setTimeInSamples(position);
        info.setTimeInSeconds(static_cast<double>(position) / sampleRate);
        return info;
    }

private:
    double sampleRate;
    juce::int64 position = 0;
};

// Gives the instance a playhead for as long as it lives.
struct ScopedPlayHead
{
    ScopedPlayHead(juce::AudioProcessor& p, juce::AudioPlayHead& playHead) : processor(p)
    {
        processor.setPlayHead(&playHead);
    }
    // Clearing it keeps the instance from holding a pointer to a playhead that lived on
    // renderPerformance's stack.
    ~ScopedPlayHead() { processor.setPlayHead(nullptr); }

    juce::AudioProcessor& processor;
};
} // namespace

std::vector<BlockSpan> planBlocks(const std::vector<juce::int64>& controllerPositions, juce::int64 totalSamples,
                                  int blockSize)
{
    jassert(blockSize > 0);
    // Copied because the caller's vector is const and the cuts must be sorted here.
    auto cuts = controllerPositions;
    std::sort(cuts.begin(), cuts.end());

    std::vector<BlockSpan> blocks;
    auto nextCut = cuts.begin();
    for (juce::int64 start = 0; start < totalSamples;)
    {
        // Cuts at or before the current start are skipped, so a cut at 0, or two controllers at
        // one position, never makes an empty block.
        while (nextCut != cuts.end() && *nextCut <= start)
            ++nextCut;

        // Example: blockSize 512, total 1200 and a controller at 700 give blocks [0,512),
        // [512,700) and [700,1200), of 512, 188 and 500 samples. Blocks after a cut count from the
        // cut.
        auto end = std::min(start + blockSize, totalSamples);
        if (nextCut != cuts.end() && *nextCut < end)
            end = *nextCut;

        blocks.push_back({start, static_cast<int>(end - start)});
        start = end;
    }
    return blocks;
}

juce::int64 renderedSampleCount(const MidiPerformance& performance, const RenderLength& length)
{
    // Example: a last event at 3.25 s plus a 0.5 s tail at 44100 Hz gives 165375 samples.
    return samplePosition(performance.lastEventSeconds + length.tailSeconds, length.sampleRate);
}

void renderPerformance(juce::AudioPluginInstance& instance, const MidiPerformance& performance,
                       const RenderLength& length, int blockSize, juce::AudioFormatWriter& writer,
                       const ProgressCallback& progress)
{
    const auto total = renderedSampleCount(performance, length);

    struct TimedMessage
    {
        juce::int64 position;
        const juce::MidiMessage* message;
    };
    std::vector<TimedMessage> timeline;
    std::vector<juce::int64> controllerPositions;
    // The cursor below only moves forward, so events must be in time order, as readMidiFile leaves
    // them.
    for (const auto* holder : performance.events)
    {
        const auto position = samplePosition(holder->message.getTimeStamp(), length.sampleRate);
        timeline.push_back({position, &holder->message});
        if (becomesParameterChange(holder->message))
            controllerPositions.push_back(position);
    }

    // processBlock uses one buffer for inputs and outputs, so the buffer is sized for the larger
    // count. It is cleared each block, so an effect hears silence.
    const auto channels = juce::jmax(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    // Allocated once at the largest block size; each block views only its first block.length
    // samples.
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;
    auto next = timeline.begin();
    ExportPlayHead playHead(length.sampleRate);
    const ScopedPlayHead usingPlayHead(instance, playHead);

    for (const auto& block : planBlocks(controllerPositions, total, blockSize))
    {
        playHead.moveTo(block.start);
        midi.clear();
        // Each event goes into the block that holds its sample, at its offset from the block's
        // start.
        for (; next != timeline.end() && next->position < block.start + block.length; ++next)
            midi.addEvent(*next->message, static_cast<int>(next->position - block.start));

        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), channels, block.length);
        view.clear();
        instance.processBlock(view, midi);

        if (!writer.writeFromAudioSampleBuffer(view, 0, block.length))
            throw Failure("writing the audio file failed (disk full?)");

        // The share of the total reached, 1.0 after the last block. A false from the callback ends
        // the render with a Failure.
        const auto done = static_cast<double>(block.start + block.length) / static_cast<double>(total);
        if (progress && !progress(done))
            throw Failure("interrupted");
    }
}

} // namespace tesk::render
