#include "samples/SampleBuffer.h"

#include <cmath>

// The loops here run over whole buffers. They compare floats, and GCC turns such loops into vector
// code only when floating-point exceptions need not be kept exact (nothing here reads them); the
// build gives this file that option.

namespace tesk
{

namespace
{
// The largest magnitude in a channel, and at least `floor`. Eight running maxima side by side let
// the loop run in vector registers; a maximum is the same whatever the order it is taken in.
float channelPeak(const float* channel, int numSamples, float floor) noexcept
{
    constexpr int width = 8;
    float most[width];
    for (auto& value : most)
        value = floor;
    int i = 0;
    for (; i + width <= numSamples; i += width)
        for (int k = 0; k < width; ++k)
        {
            const float magnitude = std::fabs(channel[i + k]);
            most[k] = magnitude > most[k] ? magnitude : most[k];
        }
    float peak = floor;
    for (const float value : most)
        peak = value > peak ? value : peak;
    for (; i < numSamples; ++i)
        peak = std::max(peak, std::fabs(channel[i]));
    return peak;
}

// Stores one channel scaled by `scale`. Restricted pointers keep the loop free to vectorise.
void storeScaled(const float* __restrict from, int16_t* __restrict to, int numSamples, float scale) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        to[i] = toStoredSample(from[i] * scale);
}

} // namespace

// Stores two float channels scaled so that the louder one's peak lands on full scale, using the
// whole 16-bit range whatever the source level. The gain, peak / full scale, plays the values back
// at the source's level; a caller that wants another level replaces it before sharing the buffer.
// `left` and `right` may be the same channel.
std::shared_ptr<SampleBuffer> makeNormalisedBuffer(const float* left, const float* right, int numSamples,
                                                   double sampleRate, int rootNote)
{
    const float peak = channelPeak(right, numSamples, channelPeak(left, numSamples, minimumPeak));

    auto buffer = makeEmptyBuffer(numSamples, sampleRate, rootNote, peak / float(sampleFullScale));
    const float scale = float(sampleFullScale) / peak;
    storeScaled(left, buffer->left.data(), numSamples, scale);
    storeScaled(right, buffer->right.data(), numSamples, scale);
    return buffer;
}

} // namespace tesk
