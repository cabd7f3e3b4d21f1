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

// Loads tried before a folder that keeps changing is taken as it was last read.
constexpr int mostLoadAttempts = 4;

void forgetUnusedLibraries()
{
    for (auto entry = libraries.begin(); entry != libraries.end();)
        entry = entry->second.expired() ? libraries.erase(entry) : std::next(entry);
}

juce::String fingerprintOf(const juce::File& folder, const SetFolder* held)
{
    auto fingerprint = folder.getFullPathName();
    if (held != nullptr)
        fingerprint << "#" << held->identity();
    for (int sound = 0; sound <= allSoundCount; ++sound)
    {
        const auto name = sound < allSoundCount ? setSoundFileName(sound) : juce::String(SetLevels::fileName);
        FileStamp stamp;
        if (held != nullptr)
        {
            stamp = held->stampOf(name.toStdString());
        }
        else
        {
            const auto file = folder.getChildFile(name);
            if (file.existsAsFile())
                stamp = {true, file.getSize(), file.getLastModificationTime().toMilliseconds() * 1000000, 0};
        }
        if (stamp.exists)
            fingerprint << "|" << juce::int64(stamp.size) << "@" << juce::int64(stamp.modifiedNs) << "#"
                        << juce::int64(stamp.inode);
        else
            fingerprint << "|-";
    }
    return fingerprint;
}
} // namespace

juce::String sampleFolderFingerprint(const juce::File& folder)
{
    const auto held = SetFolder::open(folder);
    return fingerprintOf(folder, held.get());
}

std::shared_ptr<const SampleLibrary> sharedSampleLibrary(const SampleLocations& locations)
{
    // One lock around the search too: two first instances must not both copy the bundle's files.
    const std::lock_guard<std::mutex> lock(librariesMutex);
    forgetUnusedLibraries();

    std::shared_ptr<const SampleLibrary> library;
    for (int attempt = 0; attempt < mostLoadAttempts; ++attempt)
    {
        // The folder is held first and everything after is read from what it holds, so a set
        // swapped in meanwhile is either wholly this library's or wholly the next one's.
        const auto folder = findSampleFolder(locations);
        const auto held = SetFolder::open(folder);
        if (held == nullptr && folder.isDirectory())
            continue; // being removed: the next look finds what replaced it
        const auto key = fingerprintOf(folder, held.get());
        if (auto known = libraries[key].lock())
            return known;

        library = loadSampleLibrary(folder, held);
        // Files changed while they were read, or the folder moved away: another look.
        if (fingerprintOf(folder, held.get()) != key || (held != nullptr && !held->isAt(folder)))
            continue;
        libraries[key] = library;
        return library;
    }
    if (library == nullptr)
        library = loadSampleLibrary(findSampleFolder(locations));
    return library;
}

} // namespace tesk
