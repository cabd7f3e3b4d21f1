#pragma once

#include "samples/SampleBuffer.h"

#include <memory>

namespace tesk
{

// One key of the key map: the root whose recordings it plays and that root's two layers.
struct KeySlot
{
    int rootNote = 60;
    std::shared_ptr<SampleBuffer> softLayer;
    std::shared_ptr<SampleBuffer> hardLayer;
};

} // namespace tesk
