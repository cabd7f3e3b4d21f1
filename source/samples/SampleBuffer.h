#pragma once

#include <cstdint>
#include <vector>

namespace tesk
{

// One sound in memory: two channels of 16-bit values, each step worth `gain`, at the rate and
// root note it was recorded or synthesised at. Immutable once built; shared by reference counting.
struct SampleBuffer
{
    double sampleRate = 48000.0;
    int32_t numSamples = 0;
    int32_t rootNote = 60;
    float gain = 1.0f / 32767.0f;
    std::vector<int16_t> left;
    std::vector<int16_t> right;
};

} // namespace tesk
