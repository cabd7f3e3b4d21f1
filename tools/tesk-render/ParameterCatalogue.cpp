#include "ParameterCatalogue.h"

#include "PluginLoader.h"
#include "StateFile.h"

#include <map>

namespace tesk::render
{

namespace
{
// JUCE's wrapper hashes a text ID and clears the top bit (some hosts reject negative IDs).
constexpr juce::uint32 vst3IdMask = 0x7fffffffu;

// The plug-in's text IDs, recovered from its saved state: JUCE plug-ins store their parameters as
// elements carrying an "id" attribute, whose hashes are the VST3 numbers the host sees.
std::map<juce::uint32, juce::String> recoverTextIds(juce::AudioPluginInstance& instance)
{
    std::map<juce::uint32, juce::String> ids;
    const auto xml = pluginStateXml(instance);
    if (xml == nullptr)
        return ids;

    std::function<void(const juce::XmlElement&)> collect = [&](const juce::XmlElement& element)
    {
        if (element.hasAttribute("id"))
        {
            const auto id = element.getStringAttribute("id");
            ids.emplace(vst3IdForJuceParameterId(id), id);
        }
        for (const auto* child : element.getChildIterator())
            collect(*child);
    };
    collect(*xml);
    return ids;
}

ParameterOrigin originOf(juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& parameter)
{
    if (&parameter == instance.getBypassParameter())
        return ParameterOrigin::bypass;

    const auto name = parameter.getName(1024);
    if (name.startsWith("MIDI CC "))
        return ParameterOrigin::midiController;
    if (name == "Program" && instance.getNumPrograms() > 1 && parameter.getNumSteps() == instance.getNumPrograms())
        return ParameterOrigin::program;
    return ParameterOrigin::plugin;
}

juce::String vst3NumberOf(const juce::AudioProcessorParameter& parameter)
{
    if (const auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*>(&parameter))
        return withId->getParameterID();
    return juce::String(parameter.getParameterIndex());
}

// JUCE's LV2 hosting identifies a parameter by its URI, which a JUCE plug-in's LV2 wrapper forms
// as the plug-in's URI, a colon and the text ID; anything else keeps its whole identifier.
juce::String lv2TextIdOf(const juce::AudioProcessorParameter& parameter)
{
    const auto identifier = vst3NumberOf(parameter);
    const auto last = identifier.fromLastOccurrenceOf(":", false, false);
    return last.isNotEmpty() && !last.containsChar('/') ? last : identifier;
}
} // namespace

juce::uint32 vst3IdForJuceParameterId(const juce::String& parameterId)
{
    return static_cast<juce::uint32>(parameterId.hashCode()) & vst3IdMask;
}

std::vector<HostedParameter> catalogueParameters(juce::AudioPluginInstance& instance)
{
    const auto lv2 = isLv2Instance(instance);
    const auto textIds = lv2 ? std::map<juce::uint32, juce::String>{} : recoverTextIds(instance);

    std::vector<HostedParameter> catalogue;
    for (auto* parameter : instance.getParameters())
    {
        HostedParameter entry;
        entry.parameter = parameter;
        entry.origin = originOf(instance, *parameter);
        entry.id = lv2 ? lv2TextIdOf(*parameter) : vst3NumberOf(*parameter);

        const auto number = static_cast<juce::uint32>(entry.id.getLargeIntValue());
        if (const auto found = textIds.find(number); found != textIds.end() && entry.origin == ParameterOrigin::plugin)
            entry.id = found->second;

        catalogue.push_back(entry);
    }
    return catalogue;
}

juce::AudioProcessorParameter* findParameter(const std::vector<HostedParameter>& catalogue, const juce::String& key)
{
    const auto wanted = key.trim();
    const auto hashed = juce::String(vst3IdForJuceParameterId(wanted));

    for (const auto& entry : catalogue)
    {
        const auto number = vst3NumberOf(*entry.parameter);
        if (entry.id == wanted || number == wanted || entry.parameter->getName(1024).equalsIgnoreCase(wanted))
            return entry.parameter;
        if (entry.origin == ParameterOrigin::plugin && number == hashed)
            return entry.parameter;
    }
    return nullptr;
}

} // namespace tesk::render
