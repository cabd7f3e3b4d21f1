#include "samples/SharedSyntheticSounds.h"

#include "samples/ParallelJobs.h"
#include "samples/SampleLibrary.h"
#include "samples/SyntheticSounds.h"

#include <array>
#include <functional>
#include <mutex>

namespace tesk
{

namespace
{
std::mutex madeMutex;
std::array<std::weak_ptr<SampleBuffer>, setSoundCount> made; // guarded by madeMutex

} // namespace

std::vector<std::shared_ptr<SampleBuffer>> sharedSyntheticSounds(const std::vector<int>& sounds)
{
    // Held through synthesis, so two concurrent callers never make the same sound twice.
    const std::lock_guard<std::mutex> lock(madeMutex);

    std::array<std::shared_ptr<SampleBuffer>, setSoundCount> sound;
    std::array<bool, setSoundCount> wanted{};
    for (const int s : sounds)
    {
        // Each requested number must lie below setSoundCount, since it indexes these arrays
        // directly.
        wanted[size_t(s)] = true;
        sound[size_t(s)] = made[size_t(s)].lock();
    }
    // A sound is needed when it was asked for and nothing alive holds it; asking for the same
    // number twice changes nothing.
    const auto needed = [&](int s) { return wanted[size_t(s)] && sound[size_t(s)] == nullptr; };

    // One job per root (both layers in one pass where both are needed), lowest and longest
    // roots first so that the last job to finish is a short one; the noises at the end.
    std::vector<std::function<void()>> jobs;
    for (int index = 0; index < sampledRootCount; ++index)
    {
        const int soft = noteSound(index, 1), hard = noteSound(index, 2), root = sampledRoot(index);
        // When both layers of a root are needed, one job makes them together; when only one is,
        // that layer alone is made.
        if (needed(soft) && needed(hard))
            jobs.emplace_back(
                [&sound, soft, hard, root]
                {
                    auto layers = makeSyntheticLayers(root);
                    sound[size_t(soft)] = std::move(layers[0]);
                    sound[size_t(hard)] = std::move(layers[1]);
                });
        else if (needed(soft) || needed(hard))
            jobs.emplace_back([&sound, index, root, layer = needed(soft) ? 1 : 2]
                              { sound[size_t(noteSound(index, layer))] = makeSyntheticNote(root, layer); });
    }
    for (int hammer = 0; hammer < hammerSampleCount; ++hammer)
        if (needed(firstHammerSound + hammer))
            jobs.emplace_back(
                [&sound, hammer]
                { sound[size_t(firstHammerSound + hammer)] = makeSyntheticHammer(hammer + 1); });
    for (const int pedal : {pedalDownSound, pedalUpSound})
        if (needed(pedal))
            jobs.emplace_back([&sound, pedal]
                              { sound[size_t(pedal)] = makeSyntheticPedal(pedal == pedalDownSound); });

    // Every job writes only its own slots of `sound`, so no two jobs touch the same element.
    runOnAllCores(jobs);

    std::vector<std::shared_ptr<SampleBuffer>> result;
    result.reserve(sounds.size());
    for (const int s : sounds)
    {
        // Duplicate requests store the same pointer again; for example, sounds {3, 3} give two
        // copies of one buffer.
        made[size_t(s)] = sound[size_t(s)];
        result.push_back(sound[size_t(s)]);
    }
    return result;
}

} // namespace tesk
