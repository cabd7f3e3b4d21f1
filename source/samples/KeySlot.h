#pragma once

#include "samples/SampleBuffer.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tesk
{

// One key of the key map: the root whose recordings it plays and that root's two layers.
struct KeySlot
{
    int rootNote = 60;
    std::shared_ptr<SampleBuffer> softLayer;
    std::shared_ptr<SampleBuffer> hardLayer;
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
