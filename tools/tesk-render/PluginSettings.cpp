#include "PluginSettings.h"

#include "Failure.h"
#include "NumberText.h"
#include "ParameterCatalogue.h"
#include "StateFile.h"

namespace tesk::render
{

namespace
{
bool isSwitchWord(const juce::String& text)
{
    const auto word = text.trim().toLowerCase();
    return word == "on" || word == "off" || word == "true" || word == "false";
}

// The plain-value range of a parameter as its own texts show it, when both ends are numbers.
juce::Optional<juce::Range<double>> numericRange(const juce::AudioProcessorParameter& parameter)
{
    const auto low = parameter.getText(0.0f, 64);
    const auto high = parameter.getText(1.0f, 64);
    if (!isNumberText(low) || !isNumberText(high))
        return {};
    return juce::Range<double>::between(low.getDoubleValue(), high.getDoubleValue());
}

void setParameter(const std::vector<HostedParameter>& catalogue, const ParameterSetting& setting)
{
    auto* parameter = findParameter(catalogue, setting.key);
    if (parameter == nullptr)
        throw Failure("unknown parameter \"" + setting.key.toStdString()
                      + "\" (list the plug-in to see its parameters)");

    if (!isNumberText(setting.value) && !isSwitchWord(setting.value))
        throw Failure("parameter \"" + setting.key.toStdString() + "\" needs a number, not \""
                      + setting.value.toStdString() + "\"");

    if (const auto range = numericRange(*parameter); range.hasValue() && isNumberText(setting.value))
    {
        const auto value = setting.value.getDoubleValue();
        // A little slack for ends shown rounded.
        const auto slack = 1.0e-6 * juce::jmax(1.0, range->getLength());
        if (value < range->getStart() - slack || value > range->getEnd() + slack)
            throw Failure("parameter \"" + setting.key.toStdString() + "\" takes "
                          + parameter->getText(0.0f, 64).toStdString() + " to "
                          + parameter->getText(1.0f, 64).toStdString() + ", not "
                          + setting.value.toStdString());
    }

    // JUCE's LV2 hosting shows a switch as a toggle that reads only its own labels back (any other
    // text gives its default), so a number or a switch word sets one of its ends directly.
    if (parameter->isBoolean())
    {
        const auto word = setting.value.trim().toLowerCase();
        const auto on = isNumberText(word) ? word.getDoubleValue() >= 0.5 : word == "on" || word == "true";
        parameter->setValueNotifyingHost(on ? 1.0f : 0.0f);
        return;
    }

    parameter->setValueNotifyingHost(parameter->getValueForText(setting.value.trim()));
}
} // namespace

int findProgram(juce::AudioPluginInstance& instance, const juce::String& nameOrNumber)
{
    const auto wanted = nameOrNumber.trim();
    const auto count = instance.getNumPrograms();

    for (int i = 0; i < count; ++i)
        if (instance.getProgramName(i).equalsIgnoreCase(wanted))
            return i;

    if (wanted.containsOnly("0123456789") && wanted.isNotEmpty())
    {
        const auto index = wanted.getIntValue();
        if (index < count)
            return index;
    }

    throw Failure("unknown program \"" + wanted.toStdString() + "\": the plug-in has "
                  + std::to_string(count) + " programs (list the plug-in to see their names)");
}

void applySettings(juce::AudioPluginInstance& instance, const PluginSettings& settings, int blockSize)
{
    if (settings.stateFile != juce::File())
        loadStateFile(instance, settings.stateFile);

    if (settings.program.isNotEmpty())
    {
        instance.setCurrentProgram(findProgram(instance, settings.program));
        // A program writes many parameters; let it finish before single values are set on top.
        deliverPendingChanges(instance, blockSize);
    }

    if (!settings.parameters.empty())
    {
        // Setting values changes no parameter's ID, so one catalogue serves every key.
        const auto catalogue = catalogueParameters(instance);
        for (const auto& setting : settings.parameters)
            setParameter(catalogue, setting);
    }

    deliverPendingChanges(instance, blockSize);
}

void deliverPendingChanges(juce::AudioPluginInstance& instance, int blockSize)
{
    const auto channels = juce::jmax(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> silence(channels, blockSize);
    silence.clear();
    juce::MidiBuffer noEvents;
    instance.processBlock(silence, noEvents);
}

void refreshHostView(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    instance.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

} // namespace tesk::render
