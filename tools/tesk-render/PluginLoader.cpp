/*
 * Loads a plug-in bundle through JUCE's hosting. loadPreparedPlugin picks the LV2 or VST3 format
 * by the bundle's extension, asks that format for the bundle's descriptions, instantiates the
 * first one at the given rate and block size, then enables all buses and prepares the instance.
 * Every failure along the way becomes a Failure naming the bundle's path. The format object lives
 * only inside its branch; the caller keeps the description and instance in LoadedPlugin.
 */
#include "PluginLoader.h"

#include "Failure.h"
#include "Lv2Bundle.h"

namespace tesk::render
{

namespace
{
std::string pathOf(const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// The plug-in's description as the bundle's format sees it, found in the bundle's own folder.
juce::PluginDescription describeVst3(juce::VST3PluginFormat& format, const juce::File& bundle)
{
    // Only the first description found is used, so a bundle holding several plug-ins loads the
    // first; it is copied out because the OwnedArray deletes its entries on return.
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
        throw Failure("not a VST3 plug-in that loads: " + pathOf(bundle));
    return *found.getFirst();
}

juce::PluginDescription describeLv2(juce::LV2PluginFormat& format, const juce::File& bundle)
{
    const auto uri = lv2PluginUri(bundle, format.getDefaultLocationsToSearch());
    // JUCE's LV2 hosting knows the plug-ins in the folders it always searches; a bundle elsewhere
    // needs its folder searched too.
    juce::OwnedArray<juce::PluginDescription> found;
    // The lookup key is the URI from lv2PluginUri rather than the bundle's path.
    format.findAllTypesForFile(found, uri);
    if (found.isEmpty())
    {
        // The false asks for a non-recursive search, so only the bundle's parent folder itself is
        // added, not its subfolders.
        format.searchPathsForPlugins(juce::FileSearchPath(bundle.getParentDirectory().getFullPathName()), false);
        format.findAllTypesForFile(found, uri);
    }
    if (found.isEmpty())
        throw Failure("not an LV2 plug-in that loads: " + pathOf(bundle));
    return *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> instantiate(juce::AudioPluginFormat& format,
                                                       const juce::PluginDescription& description,
                                                       const juce::File& bundle, double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription(description, sampleRate, blockSize, error);
    // The format's error text is appended only when it gave one, so a silent failure ends at
    // "could not be instantiated".
    if (instance == nullptr)
        throw Failure("the plug-in in " + pathOf(bundle) + " could not be instantiated"
                      + (error.isEmpty() ? "" : ": " + error.toStdString()));
    return instance;
}
} // namespace

bool isLv2Bundle(const juce::File& bundle)
{
    return bundle.hasFileExtension("lv2");
}

bool isLv2Instance(juce::AudioPluginInstance& instance)
{
    return instance.getPluginDescription().pluginFormatName == juce::LV2PluginFormat::getFormatName();
}

LoadedPlugin loadPreparedPlugin(const juce::File& bundle, double sampleRate, int blockSize)
{
    // exists() rather than existsAsFile(), since a plug-in bundle is normally a folder.
    if (!bundle.exists())
        throw Failure("plug-in bundle not found: " + pathOf(bundle));

    LoadedPlugin loaded;
    if (isLv2Bundle(bundle))
    {
        juce::LV2PluginFormat format;
        loaded.description = describeLv2(format, bundle);
        loaded.instance = instantiate(format, loaded.description, bundle, sampleRate, blockSize);
    }
    else
    {
        juce::VST3PluginFormat format;
        loaded.description = describeVst3(format, bundle);
        loaded.instance = instantiate(format, loaded.description, bundle, sampleRate, blockSize);
    }

    auto& instance = *loaded.instance;
    // Buses are enabled before prepareToPlay so the prepared channel layout includes every bus;
    // non-realtime mode is set before preparing so the plug-in knows from the start it is
    // rendering offline.
    instance.enableAllBuses();
    instance.setNonRealtime(true);
    instance.prepareToPlay(sampleRate, blockSize);
    return loaded;
}

} // namespace tesk::render
