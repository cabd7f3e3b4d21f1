#include "core/ParameterTable.h"
#include "core/TeskPianoProcessor.h"

namespace tesk
{

namespace
{
constexpr int versionHint = 1;

std::unique_ptr<juce::RangedAudioParameter> makeParameter(const ParameterSpec& spec)
{
    const juce::ParameterID id{spec.id, versionHint};

    if (spec.isSwitch)
        return std::make_unique<juce::AudioParameterBool>(
            id, spec.name, spec.defaultValue >= 0.5f,
            juce::AudioParameterBoolAttributes().withLabel(spec.label));

    auto attributes = juce::AudioParameterFloatAttributes().withLabel(spec.label);
    // Without conversions of its own a parameter keeps the framework's plain number.
    if (const auto toText = spec.valueToText)
        attributes =
            attributes.withStringFromValueFunction([toText](float value, int) { return toText(value); });
    if (const auto fromText = spec.textToValue)
        attributes = attributes.withValueFromStringFunction(fromText);

    const auto& range = spec.range;
    return std::make_unique<juce::AudioParameterFloat>(
        id, spec.name, juce::NormalisableRange<float>(range.start, range.end, range.interval, range.skew),
        spec.defaultValue, attributes);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TeskPianoProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    for (const auto& spec : parameterTable)
        parameters.push_back(makeParameter(spec));
    return {parameters.begin(), parameters.end()};
}

} // namespace tesk
