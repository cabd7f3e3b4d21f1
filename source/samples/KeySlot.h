#pragma once

#include "samples/SampleBuffer.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tesk
{

// The most velocity layers a root can have.
constexpr int mostVelocityLayers = 16;

// One key of the key map: the root whose recordings it plays and that root's velocity layers,
// softest first. A key plays two neighbouring layers at once, so a playable key has at least two.
struct KeySlot
{
    int rootNote = 60;
    std::array<std::shared_ptr<SampleBuffer>, mostVelocityLayers> layers;
    int layerCount = 0;

    // How loud each layer's attack is (RMS of its first 300 ms), and how alike each layer and the
    // next one sound there (their correlation, -1 to 1): what two layers mixed together measure.
    // Known for roots of more than two layers.
    std::array<float, mostVelocityLayers> attackLevel{};
    std::array<float, mostVelocityLayers> likenessToNext{};

    const std::shared_ptr<SampleBuffer>& softLayer() const noexcept { return layers[0]; }
    const std::shared_ptr<SampleBuffer>& hardLayer() const noexcept
    {
        return layers[size_t(layerCount > 0 ? layerCount - 1 : 0)];
    }

    // Every one of its layers is there.
    bool isPlayable() const noexcept
    {
        if (layerCount < 2 || layerCount > mostVelocityLayers)
            return false;
        for (int layer = 0; layer < layerCount; ++layer)
            if (layers[size_t(layer)] == nullptr)
                return false;
        return true;
    }

    KeySlot() = default;
    // A root with a soft and a hard layer only.
    KeySlot(int root, std::shared_ptr<SampleBuffer> soft, std::shared_ptr<SampleBuffer> hard)
        : rootNote(root), layerCount(2)
    {
        layers[0] = std::move(soft);
        layers[1] = std::move(hard);
    }
};

// The whole keyboard from a few recorded roots (in rising order): every key plays the root nearest
// to it, the lower one where two are equally near. The keys share the roots' buffers.
inline std::array<KeySlot, 128> keySlotsFromRoots(const std::vector<KeySlot>& roots)
{
    std::array<KeySlot, 128> keys;
    for (int key = 0; key < int(keys.size()); ++key)
    {
        const KeySlot* nearest = &roots.front();
        for (const auto& root : roots)
            if (std::abs(key - root.rootNote) < std::abs(key - nearest->rootNote))
                nearest = &root;
        keys[size_t(key)] = *nearest;
    }
    return keys;
}

} // namespace tesk
