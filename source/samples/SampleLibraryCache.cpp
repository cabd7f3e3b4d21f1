#include "samples/SampleLibraryCache.h"

#include "samples/SampleFolderDiscovery.h"
#include "samples/SetLevels.h"

#include <map>
#include <mutex>

namespace tesk
{

namespace
{
std::mutex librariesMutex;
std::map<juce::String, std::weak_ptr<const SampleLibrary>> libraries; // guarded by librariesMutex

void forgetUnusedLibraries()
{
    for (auto entry = libraries.begin(); entry != libraries.end();)
        entry = entry->second.expired() ? libraries.erase(entry) : std::next(entry);
}
} // namespace

juce::String sampleFolderFingerprint(const juce::File& folder)
{
    auto fingerprint = folder.getFullPathName();
    for (int sound = 0; sound <= allSoundCount; ++sound)
    {
        const auto file = folder.getChildFile(sound < allSoundCount ? setSoundFileName(sound) : SetLevels::fileName);
        if (file.existsAsFile())
            fingerprint << "|" << file.getSize() << "@" << file.getLastModificationTime().toMilliseconds();
        else
            fingerprint << "|-";
    }
    return fingerprint;
}

std::shared_ptr<const SampleLibrary> sharedSampleLibrary(const SampleLocations& locations)
{
    // One lock around the search too: two first instances must not both copy the bundle's files.
    const std::lock_guard<std::mutex> lock(librariesMutex);
    forgetUnusedLibraries();

    const auto folder = findSampleFolder(locations);
    const auto key = sampleFolderFingerprint(folder);
    if (auto library = libraries[key].lock())
        return library;

    auto library = loadSampleLibrary(folder);
    libraries[key] = library;
    return library;
}

} // namespace tesk
