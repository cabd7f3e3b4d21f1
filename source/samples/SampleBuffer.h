#pragma once

#include <algorithm>
#include <cmath>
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

// Largest stored magnitude. The range is kept symmetric, so -32768 is never used.
constexpr int sampleFullScale = 32767;

// Rounds to the nearest step (halves away from zero) and keeps the value inside the symmetric range.
template <typename Value>
inline int16_t toStoredSample(Value scaled) noexcept
{
    const auto limit = Value(sampleFullScale);
    return int16_t(std::round(std::clamp(scaled, -limit, limit)));
}

// The same for single precision, without a library call, so that loops over whole buffers
// vectorise: the difference from the truncated value is exact in float for this range.
inline int16_t toStoredSample(float scaled) noexcept
{
    const float clamped = std::clamp(scaled, -float(sampleFullScale), float(sampleFullScale));
    int whole = int(clamped);
    const float rest = clamped - float(whole);
    whole += int(rest >= 0.5f) - int(rest <= -0.5f);
    return int16_t(whole);
}

} // namespace tesk
