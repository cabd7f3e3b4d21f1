#include "engine/VoiceGroup.h"

#include "engine/FloatLanes.h"
#include "engine/SampleReader.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace tesk
{

namespace
{
bool canRender(const Voice& voice) noexcept
{
    return voice.active && voice.softLayer != nullptr && voice.hardLayer != nullptr;
}

// Catmull-Rom weights of the four frames around a read at fraction x, for one lane (float) or four
// (Float4) with the same arithmetic.
template <typename T> struct TapWeights
{
    T before, here, next, after;

    T weigh(T a, T b, T d, T e) const noexcept { return before * a + here * b + next * d + after * e; }
};

template <typename T> TapWeights<T> tapWeights(T x) noexcept
{
    const T xx = x * x;
    return {x * ((1.0f - 0.5f * x) * x - 0.5f), 1.0f + xx * (1.5f * x - 2.5f),
            x * (0.5f + x * (2.0f - 1.5f * x)), xx * (0.5f * x - 0.5f)};
}

// Four reads at once, each from its own four frames lying side by side: the rows are loaded,
// turned into columns and weighed, one read to a lane.
Float4 interpolateFour(const std::array<const float*, 4>& taps, const TapWeights<Float4>& weights) noexcept
{
    Float4 a = loadFloat4(taps[0]), b = loadFloat4(taps[1]), d = loadFloat4(taps[2]), e = loadFloat4(taps[3]);
    transpose(a, b, d, e);
    return weights.weigh(a, b, d, e);
}

// The voice's tone: two one-pole low-pass stages with one coefficient.
template <typename T> void toneFilter(T c, T in, T& low1, T& low2) noexcept
{
    low1 += c * (in - low1);
    low2 += c * (low1 - low2);
}

// Shared frames need every read of the block inside both layers and inside a lane's frames.
bool usesSharedFrames(const Voice& voice, int numSamples) noexcept
{
    constexpr int shortestSound = 5; // four taps plus the frame being passed
    const SampleBuffer& soft = *voice.softLayer;
    return soft.length() >= shortestSound && voice.hardLayer->length() >= soft.length() &&
           voice.position >= 0.0 && voice.rate >= 0.0 &&
           voice.rate * numSamples + 8.0 < double(VoiceGroupRenderer::framesPerLane);
}

// A voice that cannot end within the block: not at the end of its sound, nor at its decay or
// release floor, nor faded out. The margins are far wider than a block's rounding (under a
// millionth of a frame for the position, under a thousandth for the levels); a level that shrinks
// by a factor c each sample is bounded from below by 1 - n(1 - c) of itself.
bool playsWholeBlock(const Voice& voice, int numSamples) noexcept
{
    if (!usesSharedFrames(voice, numSamples))
        return false;
    const double steps = numSamples + 1;
    const auto lowestAfter = [steps](float level, float coeff)
    { return double(level) * (1.0 - std::max(0.0, 1.0 - double(coeff)) * steps); };

    return voice.position + voice.rate * steps + 1.0 < Voice::endOf(*voice.softLayer) &&
           lowestAfter(voice.decayLevel, voice.decayCoeff) > double(Voice::decayFloor) * 1.001 &&
           (!voice.isReleasing() ||
            lowestAfter(voice.releaseLevel, voice.releaseCoeff) > double(Voice::releaseFloor) * 1.001) &&
           (!voice.isFading() || double(voice.fadeLevel) - double(voice.fadeStep) * steps > 0.001);
}
} // namespace

void VoiceGroupRenderer::render(Voices& voices, int numSamples, const float* lift, float* sumL,
                                float* sumR) noexcept
{
    const auto n = static_cast<size_t>(std::clamp(numSamples, 0, maximumSamples));

    // Which halves of the lanes any voice plays in (bit 0: lanes 0-3, bit 1: lanes 4-7). Only
    // those are cleared and summed; a half nobody plays in adds exactly +0, as its zeros would.
    unsigned usedHalves = 0;
    int playing = 0;
    size_t lastPlaying = 0;
    for (size_t index = 0; index < voices.size(); ++index)
        if (canRender(voices[index]))
        {
            usedHalves |= 1u << ((index % size_t(lanes)) / 4);
            ++playing;
            lastPlaying = index;
        }

    // A voice playing alone adds straight into the sums: the lane sum of one voice is its own
    // lane's value, so the lanes need not be cleared and summed.
    if (playing == 1)
    {
        std::array<Voice*, lanes> group{};
        group[lastPlaying % size_t(lanes)] = &voices[lastPlaying];
        renderGroup(group.data(), static_cast<int>(n), lift, {sumL, sumR});
        return;
    }

    for (size_t i = 0; i < n; ++i)
        for (size_t half = 0; half < 2; ++half)
            if ((usedHalves >> half) & 1u)
            {
                storeFloat4(sumLeft[i].data() + 4 * half, Float4{});
                storeFloat4(sumRight[i].data() + 4 * half, Float4{});
            }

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
            renderGroup(group.data(), static_cast<int>(n), lift, {});
    }

    // Each sample's lanes are added in pairs, ((0+1)+(2+3))+((4+5)+(6+7)); four samples at a time,
    // their rows turned into columns so that one vector addition does the same step for all four.
    const bool firstHalf = (usedHalves & 1u) != 0;
    const bool secondHalf = (usedHalves & 2u) != 0;
    const auto laneSum = [firstHalf, secondHalf](const LaneFloats* rows)
    {
        const auto half = [rows](size_t from)
        {
            Float4 a = loadFloat4(rows[0].data() + from), b = loadFloat4(rows[1].data() + from);
            Float4 c = loadFloat4(rows[2].data() + from), d = loadFloat4(rows[3].data() + from);
            transpose(a, b, c, d);
            return (a + b) + (c + d);
        };
        return (firstHalf ? half(0) : Float4{}) + (secondHalf ? half(4) : Float4{});
    };
    const auto laneSumOf = [firstHalf, secondHalf](const LaneFloats& l)
    {
        return (firstHalf ? (l[0] + l[1]) + (l[2] + l[3]) : 0.0f) +
               (secondHalf ? (l[4] + l[5]) + (l[6] + l[7]) : 0.0f);
    };
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        storeFloat4(sumL + i, loadFloat4(sumL + i) + laneSum(sumLeft.data() + i));
        storeFloat4(sumR + i, loadFloat4(sumR + i) + laneSum(sumRight.data() + i));
    }
    for (; i < n; ++i)
    {
        sumL[i] += laneSumOf(sumLeft[i]);
        sumR[i] += laneSumOf(sumRight[i]);
    }
}

void VoiceGroupRenderer::renderGroup(Voice* const* group, int numSamples, const float* lift,
                                     StereoOut alone) noexcept
{
    LaneFloats coeff{}, lowL1{}, lowR1{}, lowL2{}, lowR2{};
    for (size_t lane = 0; lane < size_t(lanes); ++lane)
    {
        if (const Voice* voice = group[lane])
        {
            coeff[lane] = voice->filterCoeff;
            lowL1[lane] = voice->lowL1;
            lowR1[lane] = voice->lowR1;
            lowL2[lane] = voice->lowL2;
            lowR2[lane] = voice->lowR2;
        }
    }
    for (size_t half = 0; half < size_t(lanes); half += 4)
        layOutHalf(group, half, numSamples, lift);

    // Four lanes at a time, their filter states held in registers through the whole block; a
    // lane that plays alone in its half runs the same arithmetic by itself.
    for (size_t half = 0; half < size_t(lanes); half += 4)
    {
        const auto playing =
            std::count_if(group + half, group + half + 4, [](const Voice* v) { return v != nullptr; });
        if (playing == 0)
            continue; // four silent lanes would add nothing
        if (playing == 1)
        {
            const auto lane =
                half + static_cast<size_t>(std::find_if(group + half, group + half + 4,
                                                        [](const Voice* v) { return v != nullptr; }) -
                                           (group + half));
            const auto out = alone.left != nullptr
                                 ? LaneOut{alone.left, alone.right, 1}
                                 : LaneOut{sumLeft[0].data() + lane, sumRight[0].data() + lane, lanes};
            renderLane(lane, numSamples, out, coeff[lane], lowL1[lane], lowR1[lane], lowL2[lane],
                       lowR2[lane]);
            continue;
        }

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
            const auto weights = tapWeights(loadFloat4(fraction[i].data() + half));

            const auto* at = offset[i].data() + half;
            const Float4 mixL = interpolateFour(
                {laneL[0] + at[0], laneL[1] + at[1], laneL[2] + at[2], laneL[3] + at[3]}, weights);
            const Float4 mixR = interpolateFour(
                {laneR[0] + at[0], laneR[1] + at[1], laneR[2] + at[2], laneR[3] + at[3]}, weights);

            toneFilter(c, mixL, l1L, l2L);
            toneFilter(c, mixR, l1R, l2R);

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

// One lane by itself, its left and right side by side in one vector [left, right, -, -] through
// the filter and the level. The interpolation has no state, so it runs four samples at a time:
// each sample's four frames are loaded as a row and the rows turned into columns, as the lanes
// of a group are. Every value comes out of the same operations as in the group's loop.
void VoiceGroupRenderer::renderLane(size_t lane, int numSamples, LaneOut out, float c, float& l1L, float& l1R,
                                    float& l2L, float& l2R) noexcept
{
    const float* framesL = framesLeft[lane].data();
    const float* framesR = framesRight[lane].data();
    const Float4 coeff{c, c, c, c};
    Float4 low1{l1L, l1R, 0.0f, 0.0f}, low2{l2L, l2R, 0.0f, 0.0f};
    const auto filterAndAdd = [&](size_t i, Float4 mix)
    {
        toneFilter(coeff, mix, low1, low2);
        const Float4 value = low2 * level[i][lane];
        out.left[i * out.stride] += value[0];
        out.right[i * out.stride] += value[1];
    };
    const auto n = static_cast<size_t>(numSamples);
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const auto weights = tapWeights(
            Float4{fraction[i][lane], fraction[i + 1][lane], fraction[i + 2][lane], fraction[i + 3][lane]});
        const std::array<int32_t, 4> at{offset[i][lane], offset[i + 1][lane], offset[i + 2][lane],
                                        offset[i + 3][lane]};
        const Float4 mixL =
            interpolateFour({framesL + at[0], framesL + at[1], framesL + at[2], framesL + at[3]}, weights);
        const Float4 mixR =
            interpolateFour({framesR + at[0], framesR + at[1], framesR + at[2], framesR + at[3]}, weights);
        const Float4 first = __builtin_shufflevector(mixL, mixR, 0, 4, 1, 5);  // L0 R0 L1 R1
        const Float4 second = __builtin_shufflevector(mixL, mixR, 2, 6, 3, 7); // L2 R2 L3 R3
        filterAndAdd(i, first);
        filterAndAdd(i + 1, __builtin_shufflevector(first, first, 2, 3, 2, 3));
        filterAndAdd(i + 2, second);
        filterAndAdd(i + 3, __builtin_shufflevector(second, second, 2, 3, 2, 3));
    }
    for (; i < n; ++i)
    {
        const auto weights = tapWeights(fraction[i][lane]);
        const float* l = framesL + offset[i][lane];
        const float* r = framesR + offset[i][lane];
        filterAndAdd(i, Float4{weights.weigh(l[0], l[1], l[2], l[3]), weights.weigh(r[0], r[1], r[2], r[3]),
                               0.0f, 0.0f});
    }
    l1L = low1[0];
    l1R = low1[1];
    l2L = low2[0];
    l2R = low2[1];
}

// Voices that are certain to play the whole block move in step, four lanes at a time; the rest
// lay themselves out one by one. Silent lanes are laid out only where four lanes are computed
// together: a half with no voice is not computed at all, and a voice alone in its half runs its
// own lane only.
void VoiceGroupRenderer::layOutHalf(Voice* const* group, size_t half, int numSamples,
                                    const float* lift) noexcept
{
    std::array<bool, 4> inStep{};
    int stepping = 0;
    for (size_t k = 0; k < inStep.size(); ++k)
    {
        const Voice* voice = group[half + k];
        inStep[k] = voice != nullptr && playsWholeBlock(*voice, numSamples);
        stepping += inStep[k] ? 1 : 0;
    }
    if (stepping < 2) // one voice alone runs faster through its own loop
        inStep.fill(false);
    else
        layOutInStep(group, half, inStep, numSamples, lift);

    const bool lanesTogether =
        std::count_if(group + half, group + half + 4, [](const Voice* v) { return v != nullptr; }) > 1;
    for (size_t k = 0; k < inStep.size(); ++k)
    {
        const int lane = static_cast<int>(half + k);
        if (Voice* voice = group[half + k])
        {
            if (!inStep[k])
                layOut(*voice, lane, numSamples, lift);
        }
        else if (lanesTogether)
        {
            silenceFrom(lane, 0, numSamples);
        }
    }
}

// The same steps as Voice::advance() and Voice::level(), for four lanes at once: each lane's
// position, envelopes, read offset, fraction and level come out of the same operations in the same
// order. An envelope a voice does not run moves by an exact no-op (times 1, minus 0), and for a
// steady voice the full level product equals the steady one exactly. Lanes not in step get values
// that their own layout then overwrites.
void VoiceGroupRenderer::layOutInStep(Voice* const* group, size_t half, const std::array<bool, 4>& inStep,
                                      int numSamples, const float* lift) noexcept
{
    std::array<double, 4> positions{}, rates{};
    Float4 attack{}, attackStep{}, release{}, releaseCoeff{}, decay{}, decayCoeff{}, fade{}, fadeStep{},
        gain{};
    Int4 startFrame{};
    for (size_t k = 0; k < inStep.size(); ++k)
    {
        if (!inStep[k])
            continue;
        const Voice& voice = *group[half + k];
        positions[k] = voice.position;
        rates[k] = voice.rate;
        attack[k] = voice.attackLevel;
        attackStep[k] = voice.attackStep;
        release[k] = voice.releaseLevel;
        releaseCoeff[k] = voice.isReleasing() ? voice.releaseCoeff : 1.0f;
        decay[k] = voice.decayLevel;
        decayCoeff[k] = voice.decayCoeff;
        fade[k] = voice.fadeLevel;
        fadeStep[k] = voice.isFading() ? voice.fadeStep : 0.0f;
        gain[k] = voice.gain;
        startFrame[k] = static_cast<int32_t>(voice.position);
    }

    // When every lane is steady the attack, release and fade stay at exactly 1 and drop out of the
    // loop, and the level is the steady one, which the full product equals exactly.
    bool allSteady = true;
    for (size_t k = 0; k < inStep.size(); ++k)
        allSteady = allSteady && (!inStep[k] || group[half + k]->isSteady());

    const Float4 one{1.0f, 1.0f, 1.0f, 1.0f};
    Double2 positionA{positions[0], positions[1]}, positionB{positions[2], positions[3]};
    const Double2 rateA{rates[0], rates[1]}, rateB{rates[2], rates[3]};
    Int4 whole{};
    const auto run = [&](auto steadyLanes)
    {
        for (size_t i = 0; i < static_cast<size_t>(numSamples); ++i)
        {
            const Int2 wholeA = __builtin_convertvector(positionA, Int2);
            const Int2 wholeB = __builtin_convertvector(positionB, Int2);
            const Float2 fractionA =
                __builtin_convertvector(positionA - __builtin_convertvector(wholeA, Double2), Float2);
            const Float2 fractionB =
                __builtin_convertvector(positionB - __builtin_convertvector(wholeB, Double2), Float2);
            whole = __builtin_shufflevector(wholeA, wholeB, 0, 1, 2, 3);
            storeInt4(offset[i].data() + half, whole - startFrame);
            storeFloat4(fraction[i].data() + half, __builtin_shufflevector(fractionA, fractionB, 0, 1, 2, 3));

            positionA += rateA;
            positionB += rateB;
            decay *= decayCoeff;
            if constexpr (decltype(steadyLanes)::value)
            {
                storeFloat4(level[i].data() + half, decay * gain * lift[i] * Voice::headroom);
            }
            else
            {
                const Float4 raised = attack + attackStep;
                attack = select(attack < one, select(one < raised, one, raised), attack);
                release *= releaseCoeff;
                fade -= fadeStep;
                storeFloat4(level[i].data() + half,
                            attack * release * decay * fade * gain * lift[i] * Voice::headroom);
            }
        }
    };
    if (allSteady)
        run(std::true_type{});
    else
        run(std::false_type{});

    for (size_t k = 0; k < inStep.size(); ++k)
    {
        if (!inStep[k])
            continue;
        Voice& voice = *group[half + k];
        voice.position = k < 2 ? positionA[k] : positionB[k - 2];
        voice.attackLevel = attack[k];
        voice.releaseLevel = release[k];
        voice.decayLevel = decay[k];
        voice.fadeLevel = fade[k];
        fillFrames(voice, half + k, startFrame[k] - 1, whole[k] + 2);
    }
}

void VoiceGroupRenderer::layOut(Voice& voice, int lane, int numSamples, const float* lift) noexcept
{
    if (!usesSharedFrames(voice, numSamples))
    {
        layOutPerSample(voice, lane, numSamples, lift);
        return;
    }

    const auto l = static_cast<size_t>(lane);
    const double end = Voice::endOf(*voice.softLayer);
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
    // A steady voice certain to play the whole block need not ask after every sample whether it
    // has ended; it still takes every step.
    const int played = !motion.isSteady() ? step([&motion](double e) { return motion.advance(e); },
                                                 [&motion](float x) { return motion.level(x); })
                       : playsWholeBlock(voice, numSamples)
                           ? step(
                                 [&motion](double e)
                                 {
                                     motion.advanceSteady(e);
                                     return true;
                                 },
                                 [&motion](float x) { return motion.steadyLevel(x); })
                           : step([&motion](double e) { return motion.advanceSteady(e); },
                                  [&motion](float x) { return motion.steadyLevel(x); });
    voice.copyMotionFrom(motion);

    if (played == 0)
    {
        silenceFrom(lane, 0, numSamples);
        return;
    }

    const int32_t first = frameIndex[0] - 1;
    fillFrames(voice, l, first, frameIndex[static_cast<size_t>(played - 1)] + 2);

    // Each read's four frames start at its earlier neighbour.
    for (size_t i = 0; i < static_cast<size_t>(played); ++i)
        offset[i][l] = frameIndex[i] - 1 - first;
    silenceFrom(lane, played, numSamples);
}

// The frames from the first read's earlier neighbour to the last read's second later one, each
// layer's stored gain and blend weight folded in. A read at frame 0 takes frame 0 as its earlier
// neighbour.
void VoiceGroupRenderer::fillFrames(const Voice& voice, size_t l, int32_t first, int32_t last) noexcept
{
    const SampleBuffer& soft = *voice.softLayer;
    const SampleBuffer& hard = *voice.hardLayer;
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
    // Frames held in memory are read where they are; a stretch reaching beyond them is gathered
    // from the layer's stream first.
    const auto count = static_cast<size_t>(last - from + 1);
    const auto framesOf = [&](const SampleBuffer& sound, const LayerStream* stream, LayerScratch& into)
    {
        if (last < sound.numSamples)
            return std::pair{sound.left.data() + from, sound.right.data() + from};
        const int16_t* left = nullptr;
        const int16_t* right = nullptr;
        if (stream != nullptr && stream->plays(sound) &&
            stream->framesInPlace(from, static_cast<int32_t>(count), left, right))
            return std::pair{left, right};
        copySoundFrames(sound, stream, from, static_cast<int32_t>(count), into.left.data(), into.right.data());
        return std::pair<const int16_t*, const int16_t*>{into.left.data(), into.right.data()};
    };
    const auto [sl, sr] = framesOf(soft, voice.softStream, scratch[0]);
    const auto [hl, hr] = framesOf(hard, voice.hardStream, scratch[1]);
    float* dl = outL + (from - first);
    float* dr = outR + (from - first);
    for (size_t j = 0; j < count; ++j)
    {
        dl[j] = float(sl[j]) * softL + float(hl[j]) * hardL;
        dr[j] = float(sr[j]) * softL + float(hr[j]) * hardL;
    }
}

// The general form, for a sound too short to interpolate, a hard layer shorter than the soft one
// or a voice reading more than four frames per sample: each sample's mix is read as render()
// reads it and laid out as four frames that interpolate to exactly that value.
void VoiceGroupRenderer::layOutPerSample(Voice& voice, int lane, int numSamples, const float* lift) noexcept
{
    const SampleBuffer& soft = *voice.softLayer;
    const SampleBuffer& hard = *voice.hardLayer;
    const double end = Voice::endOf(*voice.softLayer);
    const auto l = static_cast<size_t>(lane);
    float* outL = framesLeft[l].data();
    float* outR = framesRight[l].data();

    // Streamed layers are read through a window of the frames this block can reach.
    const auto windowOf = [&](const SampleBuffer& sound, const LayerStream* stream, LayerScratch& into)
    {
        const int32_t first = static_cast<int32_t>(std::max(voice.position, 0.0)) - 1;
        copySoundFrames(sound, stream, first, windowFrames, into.left.data(), into.right.data());
        return FrameWindow{into.left.data(), into.right.data(), first, windowFrames, sound.length(), sound.gain};
    };
    const bool streamed = soft.stream != nullptr || hard.stream != nullptr;
    const FrameWindow softWindow = streamed ? windowOf(soft, voice.softStream, scratch[0]) : FrameWindow{};
    const FrameWindow hardWindow = streamed ? windowOf(hard, voice.hardStream, scratch[1]) : FrameWindow{};

    int played = 0;
    for (; played < numSamples; ++played)
    {
        const auto i = static_cast<size_t>(played);
        const auto s = streamed ? readFrame(softWindow, voice.position) : readFrame(soft, voice.position);
        const auto h = streamed ? readFrame(hardWindow, voice.position) : readFrame(hard, voice.position);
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
