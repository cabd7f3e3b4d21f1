#include "PluginLoader.h"

#include "Failure.h"

namespace tesk::render
{

LoadedPlugin loadPreparedPlugin(const juce::File& bundle, double sampleRate, int blockSize)
{
    if (!bundle.exists())
        throw Failure("plug-in bundle not found: " + bundle.getFullPathName().toStdString());

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
        throw Failure("not a VST3 plug-in that loads: " + bundle.getFullPathName().toStdString());

    LoadedPlugin loaded;
    loaded.description = *found.getFirst();

    juce::String error;
    loaded.instance = format.createInstanceFromDescription(loaded.description, sampleRate, blockSize, error);
    if (loaded.instance == nullptr)
        throw Failure("the plug-in in " + bundle.getFullPathName().toStdString()
                      + " could not be instantiated" + (error.isEmpty() ? "" : ": " + error.toStdString()));

    auto& instance = *loaded.instance;
    instance.enableAllBuses();
    instance.setNonRealtime(true);
    instance.prepareToPlay(sampleRate, blockSize);
    return loaded;
}

} // namespace tesk::render
