/*
 * Builds the host's parameter list from the parameter table, one parameter per row in table order.
 * Switches become bool parameters; the other rows become float parameters with the row's range,
 * default and label.
 */
#include "core/ParameterTable.h"
#include "core/TeskPianoProcessor.h"

namespace tesk
{

namespace
{
// The same version hint goes with the ID of every parameter.
constexpr int versionHint = 1;

std::unique_ptr<juce::RangedAudioParameter> makeParameter(const ParameterRow& row)
{
    const juce::ParameterID id{row.id, versionHint};

    // A switch starts on when its default is 0.5 or more, the same threshold FieldOf::write uses.
    if (row.isSwitch)
        return std::make_unique<juce::AudioParameterBool>(
            id, row.name, row.defaultValue >= 0.5f,
            juce::AudioParameterBoolAttributes().withLabel(row.label));

    auto attributes = juce::AudioParameterFloatAttributes().withLabel(row.label);
    // Without conversions of its own a parameter keeps the framework's plain number.
    if (const auto toText = row.valueToText)
        attributes =
            attributes.withStringFromValueFunction([toText](float value, int) { return toText(value); });
    // The text reader is passed on unchanged, while the writer is wrapped so that it drops the
    // framework's extra length argument.
    if (const auto fromText = row.textToValue)
        attributes = attributes.withValueFromStringFunction(fromText);

    const auto& range = row.range;
    return std::make_unique<juce::AudioParameterFloat>(
        id, row.name, juce::NormalisableRange<float>(range.start, range.end, range.interval, range.skew),
        row.defaultValue, attributes);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TeskPianoProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    for (const auto& row : parameterTable)
        parameters.push_back(makeParameter(row));
    return {parameters.begin(), parameters.end()};
}

} // namespace tesk
