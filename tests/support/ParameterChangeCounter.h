/*
 * Subscribes to one processor for its whole lifetime and counts the parameter-change notifications
 * and gesture starts it sends; gesture ends and general processor changes arrive but are ignored.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tesk::test
{

// Counts what a host would be told about parameter changes and change gestures.
struct ParameterChangeCounter : juce::AudioProcessorListener
{
    explicit ParameterChangeCounter(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    // Unregisters on destruction, so the processor must outlive the counter.
    ~ParameterChangeCounter() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override {}

    juce::AudioProcessor& processor;
    int changes = 0;
    int gestures = 0;
};

} // namespace tesk::test
