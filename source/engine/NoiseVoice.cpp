#include "engine/NoiseVoice.h"

#include "engine/PanLaw.h"
#include "engine/SampleReader.h"

#include <algorithm>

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

    for (int i = 0; i < numSamples; ++i)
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

} // namespace tesk
