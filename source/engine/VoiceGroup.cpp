#include "engine/VoiceGroup.h"

#include "engine/SampleReader.h"

#include <algorithm>

namespace tesk
{

namespace
{
bool canRender(const Voice& voice) noexcept
{
    return voice.active && voice.softLayer != nullptr && voice.hardLayer != nullptr;
}
} // namespace

void VoiceGroupRenderer::render(Voices& voices, int numSamples, const float* lift, float* sumL,
                                float* sumR) noexcept
{
    const auto n = static_cast<size_t>(std::clamp(numSamples, 0, maximumSamples));
    std::fill_n(sumLeft.begin(), n, LaneFloats{});
    std::fill_n(sumRight.begin(), n, LaneFloats{});

    // Lanes follow the voice index, so every sample adds the same voices in the same order
    // however a render call is cut into work blocks.
    for (size_t first = 0; first < voices.size(); first += lanes)
    {
        std::array<Voice*, lanes> group{};
        bool any = false;
        for (size_t lane = 0; lane < size_t(lanes); ++lane)
        {
            Voice& voice = voices[first + lane];
            if (canRender(voice))
            {
                group[lane] = &voice;
                any = true;
            }
        }
        if (any)
            renderGroup(group.data(), static_cast<int>(n), lift);
    }

    for (size_t i = 0; i < n; ++i)
    {
        const auto& l = sumLeft[i];
        const auto& r = sumRight[i];
        sumL[i] += ((l[0] + l[1]) + (l[2] + l[3])) + ((l[4] + l[5]) + (l[6] + l[7]));
        sumR[i] += ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
    }
}

void VoiceGroupRenderer::renderGroup(Voice* const* group, int numSamples, const float* lift) noexcept
{
    LaneFloats coeff{}, lowL1{}, lowR1{}, lowL2{}, lowR2{};
    for (int lane = 0; lane < lanes; ++lane)
    {
        Voice* voice = group[lane];
        const auto l = static_cast<size_t>(lane);
        if (voice == nullptr)
        {
            silenceFrom(lane, 0, numSamples);
            continue;
        }
        coeff[l] = voice->filterCoeff;
        lowL1[l] = voice->lowL1;
        lowR1[l] = voice->lowR1;
        lowL2[l] = voice->lowL2;
        lowR2[l] = voice->lowR2;
        layOut(*voice, lane, numSamples, lift);
    }

    for (size_t i = 0; i < static_cast<size_t>(numSamples); ++i)
    {
        const auto& f = fraction[i];
        const auto& at = offset[i];
        const auto& gain = level[i];
        auto& outL = sumLeft[i];
        auto& outR = sumRight[i];
        for (size_t l = 0; l < size_t(lanes); ++l)
        {
            // Catmull-Rom weights of the four frames around the read position.
            const float x = f[l];
            const float xx = x * x;
            const float before = x * ((1.0f - 0.5f * x) * x - 0.5f);
            const float here = 1.0f + xx * (1.5f * x - 2.5f);
            const float next = x * (0.5f + x * (2.0f - 1.5f * x));
            const float after = xx * (0.5f * x - 0.5f);

            const auto o = static_cast<size_t>(at[l]);
            const float* left = framesLeft[l].data() + o;
            const float* right = framesRight[l].data() + o;
            const float mixL = before * left[0] + here * left[1] + next * left[2] + after * left[3];
            const float mixR = before * right[0] + here * right[1] + next * right[2] + after * right[3];

            lowL1[l] += coeff[l] * (mixL - lowL1[l]);
            lowR1[l] += coeff[l] * (mixR - lowR1[l]);
            lowL2[l] += coeff[l] * (lowL1[l] - lowL2[l]);
            lowR2[l] += coeff[l] * (lowR1[l] - lowR2[l]);

            outL[l] += lowL2[l] * gain[l];
            outR[l] += lowR2[l] * gain[l];
        }
    }

    for (int lane = 0; lane < lanes; ++lane)
    {
        if (Voice* voice = group[lane])
        {
            const auto l = static_cast<size_t>(lane);
            voice->lowL1 = lowL1[l];
            voice->lowR1 = lowR1[l];
            voice->lowL2 = lowL2[l];
            voice->lowR2 = lowR2[l];
        }
    }
}

void VoiceGroupRenderer::layOut(Voice& voice, int lane, int numSamples, const float* lift) noexcept
{
    const SampleBuffer& soft = *voice.softLayer;
    const SampleBuffer& hard = *voice.hardLayer;

    // Shared frames need every read of the block inside both layers and inside this lane's frames.
    constexpr int shortestSound = 5; // four taps plus the frame being passed
    const bool sharedFrames = soft.numSamples >= shortestSound && hard.numSamples >= soft.numSamples
                              && voice.position >= 0.0 && voice.rate >= 0.0
                              && voice.rate * numSamples + 8.0 < double(framesPerLane);
    if (!sharedFrames)
    {
        layOutPerSample(voice, lane, numSamples, lift);
        return;
    }

    const auto l = static_cast<size_t>(lane);
    const double end = Voice::endOf(soft);
    int played = 0;
    for (; played < numSamples; ++played)
    {
        const auto i = static_cast<size_t>(played);
        const double position = voice.position;
        if (!voice.advance(end))
        {
            voice.active = false;
            break;
        }
        const auto whole = static_cast<int32_t>(position);
        frameIndex[i] = whole;
        fraction[i][l] = static_cast<float>(position - whole);
        level[i][l] = voice.level(lift[i]);
    }

    if (played == 0)
    {
        silenceFrom(lane, 0, numSamples);
        return;
    }

    // The frames from the first read's earlier neighbour to the last read's second later one,
    // each layer's stored gain and blend weight folded in. A read at frame 0 takes frame 0 as its
    // earlier neighbour.
    const int32_t first = frameIndex[0] - 1;
    const int32_t last = frameIndex[static_cast<size_t>(played - 1)] + 2;
    const float softL = soft.gain * voice.softWeight;
    const float hardL = hard.gain * voice.hardWeight;
    float* outL = framesLeft[l].data();
    float* outR = framesRight[l].data();
    int32_t from = first;
    if (from < 0)
    {
        outL[0] = float(soft.left[0]) * softL + float(hard.left[0]) * hardL;
        outR[0] = float(soft.right[0]) * softL + float(hard.right[0]) * hardL;
        from = 0;
    }
    const int16_t* sl = soft.left.data() + from;
    const int16_t* sr = soft.right.data() + from;
    const int16_t* hl = hard.left.data() + from;
    const int16_t* hr = hard.right.data() + from;
    float* dl = outL + (from - first);
    float* dr = outR + (from - first);
    const auto count = static_cast<size_t>(last - from + 1);
    for (size_t j = 0; j < count; ++j)
    {
        dl[j] = float(sl[j]) * softL + float(hl[j]) * hardL;
        dr[j] = float(sr[j]) * softL + float(hr[j]) * hardL;
    }

    // Each read's four frames start at its earlier neighbour.
    for (size_t i = 0; i < static_cast<size_t>(played); ++i)
        offset[i][l] = frameIndex[i] - 1 - first;
    silenceFrom(lane, played, numSamples);
}

// The general form, for a sound too short to interpolate, a hard layer shorter than the soft one
// or a voice reading more than four frames per sample: each sample's mix is read as render()
// reads it and laid out as four frames that interpolate to exactly that value.
void VoiceGroupRenderer::layOutPerSample(Voice& voice, int lane, int numSamples, const float* lift) noexcept
{
    const SampleBuffer& soft = *voice.softLayer;
    const SampleBuffer& hard = *voice.hardLayer;
    const double end = Voice::endOf(soft);
    const auto l = static_cast<size_t>(lane);
    float* outL = framesLeft[l].data();
    float* outR = framesRight[l].data();

    int played = 0;
    for (; played < numSamples; ++played)
    {
        const auto i = static_cast<size_t>(played);
        const auto s = readFrame(soft, voice.position);
        const auto h = readFrame(hard, voice.position);
        if (!voice.advance(end))
        {
            voice.active = false;
            break;
        }
        const size_t at = 4 * i;
        outL[at] = outL[at + 2] = outL[at + 3] = 0.0f;
        outR[at] = outR[at + 2] = outR[at + 3] = 0.0f;
        outL[at + 1] = s.left * voice.softWeight + h.left * voice.hardWeight;
        outR[at + 1] = s.right * voice.softWeight + h.right * voice.hardWeight;
        offset[i][l] = static_cast<int32_t>(at);
        fraction[i][l] = 0.0f;
        level[i][l] = voice.level(lift[i]);
    }
    silenceFrom(lane, played, numSamples);
}

// Samples from `from` on read the lane's first four frames at no level: zeros when nothing was
// played, otherwise frames already written, so the lane's arithmetic stays finite.
void VoiceGroupRenderer::silenceFrom(int lane, int from, int numSamples) noexcept
{
    const auto l = static_cast<size_t>(lane);
    if (from == 0)
    {
        std::fill_n(framesLeft[l].begin(), 4, 0.0f);
        std::fill_n(framesRight[l].begin(), 4, 0.0f);
    }
    for (auto i = static_cast<size_t>(from); i < static_cast<size_t>(numSamples); ++i)
    {
        offset[i][l] = 0;
        fraction[i][l] = 0.0f;
        level[i][l] = 0.0f;
    }
}

} // namespace tesk
