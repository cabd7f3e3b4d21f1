#pragma once

#include "samples/SampleBuffer.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tesk
{

enum class NoiseKind : uint8_t
{
    Hammer = 0, // hammer and key-release sounds, scaled by the "hammers" level
    Pedal = 1,  // pedal sounds, scaled by the "pedal" level
};

// A one-shot player for hammer and pedal noises.
struct NoiseVoice
{
    bool active = false;
    NoiseKind kind = NoiseKind::Hammer;
    double position = 0.0;
    double increment = 1.0; // frames per output sample
    float gainLeft = 0.25f; // including pan
    float gainRight = 0.25f;
    std::shared_ptr<SampleBuffer> buffer;

    // Plays numSamples samples into sumL/sumR; level holds each sample's hammers or pedal value.
    void render(int numSamples, const float* level, float* sumL, float* sumR) noexcept;

private:
    int renderFours(int numSamples, const float* level, float* sumL, float* sumR) noexcept;
};

constexpr int numNoiseVoices = 12;
using NoiseVoices = std::array<NoiseVoice, numNoiseVoices>;

// Starts a noise in the lowest free slot, or in slot 0 (cutting its sound) when all are busy.
// Negligible gains and missing buffers are ignored. pan is -1..1, rate a playback-speed factor.
void triggerNoise(NoiseVoices& voices, const std::shared_ptr<SampleBuffer>& buffer, NoiseKind kind, float gain,
                  float pan, double rate, double sampleRate);

} // namespace tesk
