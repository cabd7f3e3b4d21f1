#pragma once

#include "engine/StereoSpan.h"
#include "engine/Voice.h"
#include "engine/VoiceAllocation.h"

#include <array>
#include <cstdint>

namespace tesk
{

// Voices rendered together, eight at a time, over one work block. Each voice first lays out what
// the block needs from it: its frames, converted from 16 bits and mixed from the two layers once
// per frame instead of once per read, and per sample a read offset, a fraction and a level, with
// the sample where it ends found up front. The eight then run side by side, four to a vector,
// through the interpolation, the tone filter and the level, so no voice waits on its own filter. The result
// is a voice's render() sound but for rounding (the layers are mixed before interpolating, and the voices are
// summed lane-wise).
class VoiceGroupRenderer
{
public:
    static constexpr int lanes = 8;
    static constexpr int maximumSamples = 256;

    // Adds numSamples (at most maximumSamples) samples of every active voice into sumL/sumR; lift
    // holds each sample's sustain resonance factor. A voice may end part-way, as in render().
    void render(Voices& voices, int numSamples, const float* lift, float* sumL, float* sumR) noexcept;

    // Frames one lane can hold: four per sample, enough for a voice reading up to four frames per
    // sample, and for the per-sample layout of the rare voice that cannot use the shared frames.
    static constexpr int framesPerLane = 4 * maximumSamples + 4;

private:

    // Where a lane alone adds its samples: its column of the lane sums, or the sums themselves.
    struct LaneOut
    {
        float* left;
        float* right;
        size_t stride;
    };

    // `alone`, when set, is where a voice that plays alone in the renderer adds its samples.
    void renderGroup(Voice* const* group, int numSamples, const float* lift, StereoOut alone) noexcept;
    void renderLane(size_t lane, int numSamples, LaneOut out, float c, float& l1L, float& l1R, float& l2L,
                    float& l2R) noexcept;
    void layOutHalf(Voice* const* group, size_t half, int numSamples, const float* lift) noexcept;
    void layOutInStep(Voice* const* group, size_t half, const std::array<bool, 4>& inStep, int numSamples,
                      const float* lift) noexcept;
    void layOut(Voice& voice, int lane, int numSamples, const float* lift) noexcept;
    void fillFrames(const Voice& voice, size_t lane, int32_t first, int32_t last) noexcept;
    void layOutPerSample(Voice& voice, int lane, int numSamples, const float* lift) noexcept;
    void silenceFrom(int lane, int from, int numSamples) noexcept;

    using LaneFloats = std::array<float, lanes>;
    std::array<std::array<int32_t, lanes>, maximumSamples> offset{};
    std::array<LaneFloats, maximumSamples> fraction{}, level{}, sumLeft{}, sumRight{};
    std::array<std::array<float, framesPerLane>, lanes> framesLeft{}, framesRight{};
    std::array<int32_t, maximumSamples> frameIndex{};

    // Frames of a layer not held in memory, gathered from its stream: one lane's worth for each
    // layer, and a wider window for the per-sample layout of a voice reading fast.
    static constexpr int windowFrames = 4 * framesPerLane;
    struct LayerScratch
    {
        std::array<int16_t, windowFrames> left{}, right{};
    };
    std::array<LayerScratch, 2> scratch{};
};

} // namespace tesk
