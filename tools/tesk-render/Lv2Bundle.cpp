/*
 * Finds the URI of the plug-in an LV2 bundle declares, then looks through the alwaysSearched
 * folders for another bundle with that URI. Two separate lilv worlds are used: the first loads
 * only the given bundle, so the URI comes from that folder alone, and the second loads everything
 * on the search path, so a clash can be seen. unique_ptrs with lilv's free functions release every
 * world and node, even when a Failure is thrown.
 */
#include "Lv2Bundle.h"

#include "Failure.h"

// lilv comes compiled into JUCE's LV2 hosting; its header is plain C.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wzero-as-null-pointer-constant", "-Wold-style-cast")
#include <lilv/lilv.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <memory>

namespace tesk::render
{

namespace
{
struct WorldDeleter
{
    void operator()(LilvWorld* world) const noexcept { lilv_world_free(world); }
};
struct NodeDeleter
{
    void operator()(LilvNode* node) const noexcept { lilv_node_free(node); }
};
using World = std::unique_ptr<LilvWorld, WorldDeleter>;
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

juce::File folderOf(const LilvNode* bundleUri)
{
    // lilv_file_uri_parse returns a string the caller frees, or null; a null becomes an empty
    // path.
    char* path = lilv_file_uri_parse(lilv_node_as_uri(bundleUri), nullptr);
    const juce::File folder(juce::String::fromUTF8(path != nullptr ? path : ""));
    lilv_free(path);
    return folder;
}

std::string pathOf(const juce::File& file)
{
    return file.getFullPathName().toStdString();
}
} // namespace

juce::String lv2PluginUri(const juce::File& bundle, const juce::FileSearchPath& alwaysSearched)
{
    juce::String uri;
    {
        const World world(lilv_world_new());
        // lilv loads a bundle from a directory URI, which needs the trailing separator.
        const auto folder = juce::File::addTrailingSeparator(bundle.getFullPathName());
        const Node bundleUri(lilv_new_file_uri(world.get(), nullptr, folder.toRawUTF8()));
        lilv_world_load_bundle(world.get(), bundleUri.get());
        const auto* plugins = lilv_world_get_all_plugins(world.get());
        auto first = lilv_plugins_begin(plugins);
        // Only the first plug-in the bundle declares is used.
        if (lilv_plugins_is_end(plugins, first))
            throw Failure("not an LV2 plug-in that loads: " + pathOf(bundle));
        uri = juce::String::fromUTF8(lilv_node_as_uri(lilv_plugin_get_uri(lilv_plugins_get(plugins, first))));
    }

    const World world(lilv_world_new());
    // The folders are joined with ":", the separator LV2_PATH uses on POSIX systems.
    const Node searchPath(lilv_new_string(world.get(), alwaysSearched.toStringWithSeparator(":").toRawUTF8()));
    lilv_world_set_option(world.get(), LILV_OPTION_LV2_PATH, searchPath.get());
    lilv_world_load_all(world.get());
    const Node pluginUri(lilv_new_uri(world.get(), uri.toRawUTF8()));
    if (const auto* installed = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world.get()), pluginUri.get()))
    {
        const auto installedFolder = folderOf(lilv_plugin_get_bundle_uri(installed));
        // When the copy found is this bundle, or no copy is found, the URI is returned.
        if (installedFolder != bundle)
            throw Failure("another copy of " + uri.toStdString() + " is installed at " + pathOf(installedFolder)
                          + ", and LV2 hosts load only the first copy they find: remove it, or render that one");
    }
    return uri;
}

} // namespace tesk::render
