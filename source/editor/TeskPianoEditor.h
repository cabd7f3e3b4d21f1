#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tesk
{

class TeskPianoProcessor;

class TeskPianoEditor : public juce::AudioProcessorEditor
{
public:
    explicit TeskPianoEditor(TeskPianoProcessor& processor);
    ~TeskPianoEditor() override = default;

    void paint(juce::Graphics& g) override;

    static constexpr int windowWidth = 900;
    static constexpr int windowHeight = 636;

private:
    TeskPianoProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TeskPianoEditor)
};

} // namespace tesk
