#include "samples/SampleLibrary.h"

#include "samples/ParallelJobs.h"
#include "samples/SharedSyntheticSounds.h"
#include "samples/WavSampleLoader.h"

namespace tesk
{

namespace
{
int setSoundRootNote(int sound)
{
    return sound < firstHammerSound ? sampledRoot(sound / 2) : noiseRootNote;
}
} // namespace

juce::String setSoundFileName(int sound)
{
    if (sound < firstHammerSound)
        return juce::String::formatted("note_%03d_v%d.wav", sampledRoot(sound / 2), sound % 2 + 1);
    if (sound < pedalDownSound)
        return juce::String::formatted("hammer_%d.wav", sound - firstHammerSound + 1);
    return sound == pedalDownSound ? "pedal_down.wav" : "pedal_up.wav";
}

std::shared_ptr<const SampleLibrary> loadSampleLibrary(const juce::File& folder)
{
    std::vector<std::shared_ptr<SampleBuffer>> sounds(setSoundCount);
    std::vector<int> missing;
    if (folder.isDirectory())
    {
        // One file a job, on all cores: decoding, not the disk, is what takes the time. Each job
        // has its own format list, so that no reader state is shared between threads.
        std::vector<std::function<void()>> jobs;
        for (int sound = 0; sound < setSoundCount; ++sound)
            jobs.emplace_back(
                [&sounds, &folder, sound]
                {
                    juce::AudioFormatManager formats;
                    formats.registerBasicFormats();
                    sounds[size_t(sound)] = loadWavSample(
                        formats, folder.getChildFile(setSoundFileName(sound)), setSoundRootNote(sound));
                });
        // A file whose loading throws (a length claimed past any memory) gets its stand-in below.
        runOnAllCores(jobs, [&folder](size_t sound, const std::string& what) {
            const auto file = folder.getChildFile(setSoundFileName(int(sound)));
            juce::Logger::writeToLog("Tesk Piano: " + file.getFullPathName() + " could not be loaded (" + what
                                     + "); its synthetic stand-in plays");
        });
    }
    for (int sound = 0; sound < setSoundCount; ++sound)
        if (sounds[size_t(sound)] == nullptr)
            missing.push_back(sound);

    const auto standIns = sharedSyntheticSounds(missing);
    for (size_t i = 0; i < missing.size(); ++i)
        sounds[size_t(missing[i])] = standIns[i];

    // Each root's layers are shared by every key that plays them.
    auto library = std::make_shared<SampleLibrary>();
    std::vector<KeySlot> roots;
    roots.reserve(sampledRootCount);
    for (int index = 0; index < sampledRootCount; ++index)
        roots.push_back(
            {sampledRoot(index), sounds[size_t(noteSound(index, 1))], sounds[size_t(noteSound(index, 2))]});
    library->keySlots = keySlotsFromRoots(roots);

    for (int hammer = 0; hammer < hammerSampleCount; ++hammer)
        library->hammerSamples.push_back(sounds[size_t(firstHammerSound + hammer)]);
    library->pedalDownSample = sounds[size_t(pedalDownSound)];
    library->pedalUpSample = sounds[size_t(pedalUpSound)];
    library->sampleFolder = folder;
    return library;
}

} // namespace tesk
