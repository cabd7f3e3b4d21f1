#include "engine/VoiceGroup.h"

#include "engine/FloatLanes.h"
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

    // Each sample's lanes are added in pairs, ((0+1)+(2+3))+((4+5)+(6+7)); four samples at a time,
    // their rows turned into columns so that one vector addition does the same step for all four.
    const auto laneSum = [](const LaneFloats* rows)
    {
        const auto half = [rows](size_t from)
        {
            Float4 a = loadFloat4(rows[0].data() + from), b = loadFloat4(rows[1].data() + from);
            Float4 c = loadFloat4(rows[2].data() + from), d = loadFloat4(rows[3].data() + from);
            transpose(a, b, c, d);
            return (a + b) + (c + d);
        };
        return half(0) + half(4);
    };
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        storeFloat4(sumL + i, loadFloat4(sumL + i) + laneSum(sumLeft.data() + i));
        storeFloat4(sumR + i, loadFloat4(sumR + i) + laneSum(sumRight.data() + i));
    }
    for (; i < n; ++i)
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

    // Four lanes at a time, their filter states held in registers through the whole block.
    for (size_t half = 0; half < size_t(lanes); half += 4)
    {
        if (std::none_of(group + half, group + half + 4, [](const Voice* v) { return v != nullptr; }))
            continue; // four silent lanes would add nothing
        const Float4 c = loadFloat4(coeff.data() + half);
        Float4 l1L = loadFloat4(lowL1.data() + half), l1R = loadFloat4(lowR1.data() + half);
        Float4 l2L = loadFloat4(lowL2.data() + half), l2R = loadFloat4(lowR2.data() + half);
        const float* laneL[4];
        const float* laneR[4];
        for (size_t k = 0; k < 4; ++k)
        {
            laneL[k] = framesLeft[half + k].data();
            laneR[k] = framesRight[half + k].data();
        }

        for (size_t i = 0; i < static_cast<size_t>(numSamples); ++i)
        {
            // Catmull-Rom weights of the four frames around each lane's read position.
            const Float4 x = loadFloat4(fraction[i].data() + half);
            const Float4 xx = x * x;
            const Float4 before = x * ((1.0f - 0.5f * x) * x - 0.5f);
            const Float4 here = 1.0f + xx * (1.5f * x - 2.5f);
            const Float4 next = x * (0.5f + x * (2.0f - 1.5f * x));
            const Float4 after = xx * (0.5f * x - 0.5f);

            // Each lane's four frames lie side by side: load them as rows, turn them into columns.
            const auto* at = offset[i].data() + half;
            Float4 a = loadFloat4(laneL[0] + at[0]), b = loadFloat4(laneL[1] + at[1]);
            Float4 d = loadFloat4(laneL[2] + at[2]), e = loadFloat4(laneL[3] + at[3]);
            transpose(a, b, d, e);
            const Float4 mixL = before * a + here * b + next * d + after * e;
            a = loadFloat4(laneR[0] + at[0]);
            b = loadFloat4(laneR[1] + at[1]);
            d = loadFloat4(laneR[2] + at[2]);
            e = loadFloat4(laneR[3] + at[3]);
            transpose(a, b, d, e);
            const Float4 mixR = before * a + here * b + next * d + after * e;

            l1L += c * (mixL - l1L);
            l1R += c * (mixR - l1R);
            l2L += c * (l1L - l2L);
            l2R += c * (l1R - l2R);

            const Float4 gain = loadFloat4(level[i].data() + half);
            float* outL = sumLeft[i].data() + half;
            float* outR = sumRight[i].data() + half;
            storeFloat4(outL, loadFloat4(outL) + l2L * gain);
            storeFloat4(outR, loadFloat4(outR) + l2R * gain);
        }

        storeFloat4(lowL1.data() + half, l1L);
        storeFloat4(lowR1.data() + half, l1R);
        storeFloat4(lowL2.data() + half, l2L);
        storeFloat4(lowR2.data() + half, l2R);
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
    const bool sharedFrames = soft.numSamples >= shortestSound && hard.numSamples >= soft.numSamples &&
                              voice.position >= 0.0 && voice.rate >= 0.0 &&
                              voice.rate * numSamples + 8.0 < double(framesPerLane);
    if (!sharedFrames)
    {
        layOutPerSample(voice, lane, numSamples, lift);
        return;
    }

    const auto l = static_cast<size_t>(lane);
    const double end = Voice::endOf(soft);
    Voice motion; // stays in registers, unlike the voice, which the stores below might alias
    motion.copyMotionFrom(voice);
    const auto step = [&](auto advance, auto levelFor)
    {
        int played = 0;
        for (; played < numSamples; ++played)
        {
            const auto i = static_cast<size_t>(played);
            const double position = motion.position;
            if (!advance(end))
            {
                voice.active = false;
                break;
            }
            const auto whole = static_cast<int32_t>(position);
            frameIndex[i] = whole;
            fraction[i][l] = static_cast<float>(position - whole);
            level[i][l] = levelFor(lift[i]);
        }
        return played;
    };
    const int played = motion.isSteady() ? step([&motion](double e) { return motion.advanceSteady(e); },
                                                [&motion](float x) { return motion.steadyLevel(x); })
                                         : step([&motion](double e) { return motion.advance(e); },
                                                [&motion](float x) { return motion.level(x); });
    voice.copyMotionFrom(motion);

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
