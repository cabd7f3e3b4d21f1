#include "samples/SampleLibraryCache.h"

#include "samples/SampleFolderDiscovery.h"

#include <filesystem>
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
    namespace fs = std::filesystem;
    auto fingerprint = folder.getFullPathName();
    for (int sound = 0; sound < setSoundCount; ++sound)
    {
        const fs::path path(folder.getChildFile(setSoundFileName(sound)).getFullPathName().toStdString());
        std::error_code error;
        const auto size = fs::file_size(path, error);
        if (error)
        {
            fingerprint << "|-";
            continue;
        }
        const auto modified = fs::last_write_time(path, error).time_since_epoch().count();
        fingerprint << "|" << juce::String(static_cast<juce::int64>(size)) << "@"
                    << juce::String(static_cast<juce::int64>(error ? 0 : modified));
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
