#include "core/ParameterIds.h"
#include "core/SustainText.h"
#include "core/TeskPianoProcessor.h"

namespace tesk
{

namespace
{
constexpr int versionHint = 1;

std::unique_ptr<juce::AudioParameterFloat> makeFloat(const char* id, const char* name, float start, float end,
                                                     float interval, float defaultValue, float skew = 1.0f)
{
    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{id, versionHint}, name,
                                                       juce::NormalisableRange<float>(start, end, interval, skew),
                                                       defaultValue);
}

std::unique_ptr<juce::AudioParameterFloat> makeLevel(const char* id, const char* name, float defaultValue)
{
    return makeFloat(id, name, 0.0f, 1.0f, 0.001f, defaultValue);
}

std::unique_ptr<juce::AudioParameterBool> makeSwitch(const char* id, const char* name)
{
    return std::make_unique<juce::AudioParameterBool>(juce::ParameterID{id, versionHint}, name, true);
}

std::unique_ptr<juce::AudioParameterFloat> makeSustain()
{
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel("CC64")
                                .withStringFromValueFunction([](float value, int) { return sustainValueToText(value); })
                                .withValueFromStringFunction([](const juce::String& text) {
                                    return sustainTextToValue(text);
                                });

    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ParamIds::sustain, versionHint},
                                                       "Sustain Pedal",
                                                       juce::NormalisableRange<float>(0.0f, 1.0f, 0.001f, 1.0f),
                                                       0.0f, attributes);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TeskPianoProcessor::createParameterLayout()
{
    using namespace ParamIds;

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.push_back(makeSustain());
    parameters.push_back(makeLevel(expression, "Expression", 0.92f));
    parameters.push_back(makeLevel(dynamics, "Dynamics / Felt", 0.52f));
    parameters.push_back(makeLevel(character, "Intimate Character", 0.56f));
    parameters.push_back(makeLevel(ribbon, "Ribbon Mic", 0.82f));
    parameters.push_back(makeSwitch(ribbonOn, "Ribbon Enable"));
    parameters.push_back(makeLevel(close, "Close Mic", 0.64f));
    parameters.push_back(makeSwitch(closeOn, "Close Enable"));
    parameters.push_back(makeLevel(ambience, "Ambience Mic", 0.46f));
    parameters.push_back(makeSwitch(ambienceOn, "Ambience Enable"));
    parameters.push_back(makeLevel(reverb, "Reverb", 0.46f));
    parameters.push_back(makeLevel(tightness, "Tightness", 0.52f));
    parameters.push_back(makeLevel(hammers, "Hammers", 0.38f));
    parameters.push_back(makeLevel(pedal, "Pedal Resonance", 0.44f));
    parameters.push_back(makeFloat(tune, "Tune", -12.0f, 12.0f, 0.01f, 0.0f));
    parameters.push_back(makeFloat(pan, "Pan", -1.0f, 1.0f, 0.01f, 0.0f));
    // A skew of 2 gives the loud end of the range more of the travel: 0 dB sits at (60/66)^2.
    parameters.push_back(makeFloat(vol, "Master Volume", -60.0f, 6.0f, 0.1f, 0.0f, 2.0f));

    return {parameters.begin(), parameters.end()};
}

} // namespace tesk
