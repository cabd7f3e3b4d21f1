#include "StateFile.h"

#include "Failure.h"
#include "PluginLoader.h"

namespace tesk::render
{

namespace
{
const juce::String hostStateTag{"VST3PluginState"};
const juce::String componentChunkTag{"IComponent"};
const juce::String lv2StateTag{"LV2PluginState"};

std::string pathOf(const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// What the host saves for the instance, unwrapped to its "VST3PluginState" XML; nullptr when it is
// not XML wrapped the way JUCE's hosting writes it.
std::unique_ptr<juce::XmlElement> hostStateXml(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    return juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
}

// What JUCE's LV2 hosting saves for an instance: the LV2 state as Turtle text.
juce::String lv2StateText(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    return state.toString();
}

// A JUCE plug-in's LV2 wrapper stores its whole state as one string property whose name ends in
// "StateString", holding JUCE's own base-64 text; the text has no quotes or escapes of its own.
juce::MemoryBlock juceChunkInLv2State(const juce::String& turtle)
{
    juce::MemoryBlock chunk;
    const auto afterName = turtle.fromFirstOccurrenceOf("StateString>", false, false);
    const auto literal = afterName.fromFirstOccurrenceOf("\"", false, false).upToFirstOccurrenceOf("\"", false, false);
    if (literal.isEmpty() || !chunk.fromBase64Encoding(literal))
        chunk.reset();
    return chunk;
}
} // namespace

void saveStateFile(juce::AudioPluginInstance& instance, OutputFile& output)
{
    std::unique_ptr<juce::XmlElement> xml;
    if (isLv2Instance(instance))
    {
        xml = std::make_unique<juce::XmlElement>(lv2StateTag);
        xml->addTextElement(lv2StateText(instance));
    }
    else
    {
        xml = hostStateXml(instance);
    }
    if (xml == nullptr)
        throw Failure("the plug-in returned a state this tool cannot store");

    if (!xml->writeTo(output.temporary()))
        throw Failure("cannot write " + pathOf(output.temporary()));
    output.commit();
}

void loadStateFile(juce::AudioPluginInstance& instance, const juce::File& file)
{
    if (!file.existsAsFile())
        throw Failure("state file not found: " + pathOf(file));

    const auto xml = juce::parseXML(file);
    if (xml != nullptr && isLv2Instance(instance) && xml->hasTagName(lv2StateTag))
    {
        const auto turtle = xml->getAllSubText();
        instance.setStateInformation(turtle.toRawUTF8(), static_cast<int>(turtle.getNumBytesAsUTF8()));
        return;
    }
    if (xml == nullptr || !xml->hasTagName(hostStateTag) || xml->getChildByName(componentChunkTag) == nullptr)
        throw Failure("not a saved plug-in state" + std::string(isLv2Instance(instance) ? " for an LV2 plug-in" : "")
                      + ": " + pathOf(file));

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(*xml, state);
    instance.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

std::unique_ptr<juce::XmlElement> pluginStateXml(juce::AudioPluginInstance& instance)
{
    if (isLv2Instance(instance))
    {
        const auto chunk = juceChunkInLv2State(lv2StateText(instance));
        return juce::AudioProcessor::getXmlFromBinary(chunk.getData(), static_cast<int>(chunk.getSize()));
    }

    const auto host = hostStateXml(instance);
    if (host == nullptr)
        return nullptr;

    const auto* chunk = host->getChildByName(componentChunkTag);
    if (chunk == nullptr)
        return nullptr;

    juce::MemoryBlock component;
    if (!component.fromBase64Encoding(chunk->getAllSubText()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary(component.getData(), static_cast<int>(component.getSize()));
}

} // namespace tesk::render
