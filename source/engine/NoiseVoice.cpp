#include "engine/NoiseVoice.h"

#include "engine/FloatLanes.h"
#include "engine/PanLaw.h"
#include "engine/SampleReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tesk
{

namespace
{
constexpr float inaudibleGain = 0.0005f;
constexpr float noiseHeadroom = 0.45f;
} // namespace

void triggerNoise(NoiseVoices& voices, const std::shared_ptr<SampleBuffer>& buffer, NoiseKind kind, float gain,
                  float pan, double rate, double sampleRate)
{
    if (!(gain > inaudibleGain) || buffer == nullptr)
        return;

    const auto freeSlot = std::find_if(voices.begin(), voices.end(), [](const NoiseVoice& v) { return !v.active; });
    auto& voice = freeSlot != voices.end() ? *freeSlot : voices.front();

    voice.active = true;
    voice.kind = kind;
    voice.buffer = buffer;
    voice.position = 0.0;
    voice.increment = buffer->sampleRate / sampleRate * rate;

    const auto gains = equalPowerPan(pan);
    voice.gainLeft = gains.left * gain;
    voice.gainRight = gains.right * gain;
}

void NoiseVoice::render(int numSamples, const float* level, float* sumL, float* sumR) noexcept
{
    const SampleBuffer& sound = *buffer;
    const double end = sound.numSamples - framesKeptAtEnd;

    int i = renderFours(numSamples, level, sumL, sumR);
    for (; i < numSamples; ++i)
    {
        const auto frame = readFrame(sound, position);
        position += increment;

        if (position >= end)
        {
            active = false;
            return;
        }

        sumL[i] += noiseHeadroom * frame.left * gainLeft * level[i];
        sumR[i] += noiseHeadroom * frame.right * gainRight * level[i];
    }
}

// Four samples at a time while all four are sure to play and to read four frames of their own:
// the positions step on one by one as in render(), and the interpolation, gains and sums run on
// the four at once with the same arithmetic. Returns how many samples it played.
int NoiseVoice::renderFours(int numSamples, const float* level, float* sumL, float* sumR) noexcept
{
    const SampleBuffer& sound = *buffer;
    constexpr int shortestSound = 5; // four taps plus the frame being passed
    if (sound.numSamples < shortestSound)
        return 0;

    using Short4 = int16_t __attribute__((vector_size(8)));
    const auto framesAt = [](const int16_t* channel, int32_t whole)
    {
        Short4 taps;
        std::memcpy(&taps, channel + whole - 1, sizeof taps);
        return __builtin_convertvector(taps, Float4);
    };

    const double end = sound.numSamples - framesKeptAtEnd;
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        std::array<double, 4> at{};
        double next = position;
        bool allPlay = next >= 1.0; // the first read's earlier neighbour is a frame before it
        for (auto& p : at)
        {
            p = next;
            next += increment;
            allPlay = allPlay && !(next >= end);
        }
        if (!allPlay)
            break;
        position = next;

        Float4 f{};
        std::array<Float4, 4> left{}, right{};
        for (size_t k = 0; k < at.size(); ++k)
        {
            const auto whole = static_cast<int32_t>(at[k]);
            f[k] = static_cast<float>(at[k] - whole);
            left[k] = framesAt(sound.left.data(), whole);
            right[k] = framesAt(sound.right.data(), whole);
        }
        transpose(left[0], left[1], left[2], left[3]);
        transpose(right[0], right[1], right[2], right[3]);
        const Float4 frameL = hermiteOf(left[0], left[1], left[2], left[3], f) * sound.gain;
        const Float4 frameR = hermiteOf(right[0], right[1], right[2], right[3], f) * sound.gain;

        const Float4 levels = loadFloat4(level + i);
        storeFloat4(sumL + i, loadFloat4(sumL + i) + noiseHeadroom * frameL * gainLeft * levels);
        storeFloat4(sumR + i, loadFloat4(sumR + i) + noiseHeadroom * frameR * gainRight * levels);
    }
    return i;
}

} // namespace tesk
