#pragma once

#include "engine/OnePole.h"

#include <array>
#include <vector>

namespace tesk
{

// The per-sample controls the microphone buses read.
struct MicControls
{
    const float* expression;
    const float* character;
    const float* ribbon; // the three mic levels, 0 when switched off
    const float* close;
    const float* ambience;
    const float* brightness;
    const float* warmth;
    const float* presence;
    const float* width;
};

// Three simulated microphones made from the voice sum: a darkened, warm ribbon; a close mic with
// an upper presence band; and an ambience mic, a modulated cross-fed stereo delay.
class MicBuses
{
public:
    // Sizes the ambience delay lines for the rate and clears everything.
    void prepare(double sampleRate);
    // Clears the filter states and delay lines; the write position and LFO phase go on.
    void reset() noexcept;

    // Forms the buses and their mix for numSamples samples. voiceL/voiceR are the voice sums,
    // noiseL/noiseR the hammer and pedal noises, which bypass the mics. Writes the mix and the
    // presence band, which also feeds the reverb send.
    void process(int numSamples, const float* voiceL, const float* voiceR, const float* noiseL,
                 const float* noiseR, const MicControls& controls, float* mixL, float* mixR, float* presenceL,
                 float* presenceR) noexcept;

    int ambienceLength() const noexcept { return static_cast<int>(ambienceDelayL.size()); }

    // Cutoff of the ribbon tone: darker with character, scaled by brightness.
    static float ribbonCutoffHz(float character, float brightness) noexcept;
    // Scales the mic sum so that several mics at high levels do not pile up.
    static float levelCompensation(float ribbon, float close, float ambience) noexcept;
    // Ambience tap delay in samples for a base delay and the LFO's sine or cosine.
    static int tapDelay(double sampleRate, double baseSeconds, double lfo, int length) noexcept;
    static int ambienceLengthFor(double sampleRate) noexcept;

private:
    // The stretch one pass of the filters, the delay and the mix covers; longer calls take several.
    static constexpr int passLength = 256;
    using PassFloats = std::array<float, passLength>;

    void processPass(int numSamples, const float* voiceL, const float* voiceR, const float* noiseL,
                     const float* noiseR, const MicControls& controls, float* mixL, float* mixR,
                     float* presenceL, float* presenceR) noexcept;
    void updateTaps(int length) noexcept;

    double sampleRate = 48000.0;
    float warmCoeff = 0.0f;
    float presenceCoeff = 0.0f;

    float ribbonLowL = 0.0f, ribbonLowR = 0.0f;
    float ribbonWarmL = 0.0f, ribbonWarmR = 0.0f;
    float presenceLowL = 0.0f, presenceLowR = 0.0f;

    std::vector<float> ambienceDelayL, ambienceDelayR;
    int ambienceWritePos = 0;
    double ambienceLfoPhase = 0.0;
    int tapDelayL = 1, tapDelayR = 1;
    int tapsHold = 0; // samples the present tap delays are certain to hold

    FollowingOnePole ribbonFilter;

    // One pass's filter outputs and ambience taps, kept so that the mix runs over whole arrays.
    PassFloats ribbonLowsL{}, ribbonLowsR{}, ribbonWarmsL{}, ribbonWarmsR{}, tapsL{}, tapsR{},
        compensations{};
};

} // namespace tesk
