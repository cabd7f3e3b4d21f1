/*
 * Finds, and prepares where it can, the folder the sample set is loaded from. getProductDataFolder
 * picks the product folder under the system support location when it exists or its maker folder is
 * writable, and otherwise one under the user's, creating its samples and presets folders.
 * findSampleFolder then writes the info file if absent, copies the bundled set into the product's
 * samples folder while that folder is not yet usable, and otherwise falls back to other candidates
 * in turn. A folder counts as usable only once the probe file is in it, so copies write that file
 * last.
 */
#include "samples/SampleFolderDiscovery.h"

#include "common/KillSafeFile.h"

#include <algorithm>

namespace tesk
{

namespace
{
const char* const makerName = "Sabrune Audio";
const char* const makerNameWithoutSpace = "SabruneAudio";
const char* const productName = "Tesk Piano";
const char* const samplesName = "Samples";
const char* const presetsName = "Presets";
const char* const productInfoName = "product_info.json";
const char* const probeSampleName = "note_060_v1.wav";

juce::String productInfoText()
{
    // Lines end in CR LF whatever the platform.
    const char* const lineEnd = "\r\n";
    return juce::String("{") + lineEnd
           + "  \"product\": \"" + productName + "\"," + lineEnd
           + "  \"vendor\": \"" + makerName + "\"," + lineEnd
           + "  \"version\": \"" TESK_VERSION_STRING "\"," + lineEnd
           + "  \"format\": [\"VST3\", \"Standalone\"]" + lineEnd
           + "}" + lineEnd;
}

void createProductFolders(const juce::File& product)
{
    product.createDirectory();
    product.getChildFile(samplesName).createDirectory();
    product.getChildFile(presetsName).createDirectory();
}

void writeProductInfoIfMissing(const juce::File& product)
{
    const auto info = product.getChildFile(productInfoName);
    if (info.existsAsFile())
        return;
    const auto text = productInfoText();
    KillSafeFile::replaceWithData(info, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Copies only what is missing by name, so a user's own replacement files are never overwritten.
// A copy cut short by a kill leaves no file of that name, and the probe file goes last: until the
// whole set is there the folder is not usable, so the next start copies what is missing.
void copyMissingSamples(const juce::File& from, const juce::File& to)
{
    to.createDirectory();
    // Only the folder's own .wav files, not those in subfolders; the partition moves the probe
    // file to the end and keeps the others in their order.
    auto sources = from.findChildFiles(juce::File::findFiles, false, "*.wav");
    std::stable_partition(sources.begin(), sources.end(),
                          [](const juce::File& source) { return source.getFileName() != probeSampleName; });
    for (const auto& source : sources)
    {
        const auto target = to.getChildFile(source.getFileName());
        if (!target.existsAsFile())
            KillSafeFile::copy(source, target);
    }
}
} // namespace

bool isUsableSampleFolder(const juce::File& folder)
{
    return folder.isDirectory() && folder.getChildFile(probeSampleName).existsAsFile();
}

juce::File findMakerFolder(const juce::File& parent, bool create)
{
    const auto preferred = parent.getChildFile(makerName);
    // With no parent folder and nothing to create, the preferred spelling is returned without
    // looking for the other.
    if (!parent.isDirectory() && !create)
        return preferred;
    if (preferred.isDirectory())
        return preferred;

    const auto alternative = parent.getChildFile(makerNameWithoutSpace);
    // An existing folder under the other spelling wins even when creating; only when neither
    // exists is the preferred one made.
    if (create && !alternative.isDirectory())
    {
        preferred.createDirectory();
        return preferred;
    }
    return alternative.isDirectory() ? alternative : preferred;
}

juce::File getProductDataFolder(const SampleLocations& locations)
{
    const auto systemMaker = findMakerFolder(locations.systemSupport, false);
    const auto systemProduct = systemMaker.getChildFile(productName);
    if (systemProduct.isDirectory())
        return systemProduct;

    // A writable maker folder gets the product folder created in it, so the product folder stays
    // under system support.
    if (systemMaker.isDirectory() && systemMaker.hasWriteAccess())
    {
        createProductFolders(systemProduct);
        return systemProduct;
    }

    const auto userProduct = findMakerFolder(locations.userSupport, true).getChildFile(productName);
    createProductFolders(userProduct);
    return userProduct;
}

juce::File findSampleFolder(const SampleLocations& locations)
{
    const auto bundleSamples = locations.bundleSamples;
    const auto product = getProductDataFolder(locations);
    const auto productSamples = product.getChildFile(samplesName);

    writeProductInfoIfMissing(product);

    // The bundle is only copied from when it is usable itself.
    if (!isUsableSampleFolder(productSamples) && isUsableSampleFolder(bundleSamples))
        copyMissingSamples(bundleSamples, productSamples);

    if (isUsableSampleFolder(productSamples))
        return productSamples;

    // The system locations are checked under both spellings directly, since the product folder may
    // have gone to user support instead.
    const juce::File candidates[] = {
        locations.systemSupport.getChildFile(makerName).getChildFile(productName).getChildFile(samplesName),
        locations.systemSupport.getChildFile(makerNameWithoutSpace).getChildFile(productName).getChildFile(samplesName),
        bundleSamples,
    };
    for (const auto& candidate : candidates)
        if (isUsableSampleFolder(candidate))
            return candidate;

    // Nothing usable anywhere: the product's own samples folder, which isUsableSampleFolder still
    // rejects.
    return productSamples;
}

} // namespace tesk
