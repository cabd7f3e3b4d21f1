#include "StateFile.h"

#include "Failure.h"

namespace tesk::render
{

namespace
{
const juce::String hostStateTag{"VST3PluginState"};
const juce::String componentChunkTag{"IComponent"};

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
} // namespace

void saveStateFile(juce::AudioPluginInstance& instance, OutputFile& output)
{
    const auto xml = hostStateXml(instance);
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
    if (xml == nullptr || !xml->hasTagName(hostStateTag) || xml->getChildByName(componentChunkTag) == nullptr)
        throw Failure("not a saved plug-in state: " + pathOf(file));

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(*xml, state);
    instance.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

std::unique_ptr<juce::XmlElement> pluginStateXml(juce::AudioPluginInstance& instance)
{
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
