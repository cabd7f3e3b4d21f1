#pragma once

#include "engine/Microphones.h"
#include "engine/OnePole.h"
#include "engine/StereoSpan.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tesk
{

// The per-sample controls the microphone buses read.
struct MicControls
{
    const float* expression;
    const float* character;
    PerMic<const float*> levels; // 0 where a mic is switched off
    const float* brightness;
    const float* warmth;
    const float* presence;
    const float* width;

    // The same controls from `offset` samples on.
    MicControls from(int offset) const noexcept;
};

// Three simulated microphones made from the voice sum: a darkened, warm ribbon; a close mic with
// an upper presence band; and an ambience mic, a modulated cross-fed stereo delay. Each has its
// own tone; the levels, the mix and its level compensation treat them all alike.
class MicBuses
{
public:
    // Sizes the ambience delay lines for the rate and clears everything.
    void prepare(double sampleRate);
    // Clears the filter states and delay lines; the write position goes on. Whatever the next
    // sample's position, its taps are worked out afresh.
    void reset() noexcept;

    // Forms the buses and their mix for numSamples samples from the voice sum and the hammer and
    // pedal noises, which bypass the mics. Writes the mix and the presence band, which also feeds
    // the reverb send. `position` is the sample position of the first sample, which sets the
    // phase of the ambience taps' swing (SampleClock.h).
    void process(int numSamples, int64_t position, StereoIn voices, StereoIn noises, const MicControls& controls,
                 StereoOut mix, StereoOut presence) noexcept;

    // The next sample is not the one after the last: the taps are worked out afresh for its
    // position. With `crossfade`, the taps in use before fade into the new ones over
    // crossfadeSamples samples, so a tap that moves by a whole stretch of the delay does not click.
    void jumped(bool crossfade) noexcept;

    // True when every filter state and every delay line entry is within ±limit.
    bool isQuieterThan(float limit) const noexcept;

    static constexpr int crossfadeSamples = 480;

    int ambienceLength() const noexcept { return static_cast<int>(ambienceDelayL.size()); }

    // Cutoff of the ribbon tone: darker with character, scaled by brightness.
    static float ribbonCutoffHz(float character, float brightness) noexcept;
    // Scales the mic sum so that several mics at high levels do not pile up.
    static float levelCompensation(const PerMic<float>& levels) noexcept;
    // Ambience tap delay in samples for a base delay and the LFO's sine or cosine.
    static int tapDelay(double sampleRate, double baseSeconds, double lfo, int length) noexcept;
    static int ambienceLengthFor(double sampleRate) noexcept;

private:
    // The stretch one pass of the filters, the delay and the mix covers; longer calls take several.
    static constexpr int passLength = 256;

    void processPass(int numSamples, int64_t position, StereoIn voices, StereoIn noises, const MicControls& controls,
                     StereoOut mix, StereoOut presence) noexcept;
    void filterRibbonAndPresence(size_t numSamples, StereoIn voices, const MicControls& controls,
                                 StereoOut presence) noexcept;
    void runAmbienceDelay(size_t numSamples, int64_t position, StereoIn voices, StereoIn presence) noexcept;
    void updateTaps(int length, int64_t lfoPosition) noexcept;
    void crossfadeTaps(size_t from, int count) noexcept;
    void mix(size_t numSamples, StereoIn voices, StereoIn noises, StereoIn presence,
             const MicControls& controls, StereoOut mix) noexcept;
    // A mic's own sound at sample i, before its level: four samples or one, as `load` reads them.
    template <MicId mic, typename Load>
    auto toneAt(size_t i, Load load, StereoIn voices, StereoIn presence,
                const MicControls& controls) const noexcept;

    double sampleRate = 48000.0;
    float warmCoeff = 0.0f;
    float presenceCoeff = 0.0f;

    float ribbonLowL = 0.0f, ribbonLowR = 0.0f;
    float ribbonWarmL = 0.0f, ribbonWarmR = 0.0f;
    float presenceLowL = 0.0f, presenceLowR = 0.0f;

    std::vector<float> ambienceDelayL, ambienceDelayR;
    int ambienceWritePos = 0;
    int tapDelayL = 1, tapDelayR = 1;
    int tapsHold = 0; // samples the present tap delays are certain to hold
    // A crossfade from the taps of before a jump: their delays, and the samples it has left.
    int fadeFromL = 1, fadeFromR = 1;
    int fadeLeft = 0;

    FollowingOnePole ribbonFilter;

    // One pass's filter outputs and ambience taps, kept so that the mix runs over whole arrays.
    StereoArrays<passLength> ribbonLows, ribbonWarms, taps;
    StereoArrays<passLength> ambienceInputs; // what each sample writes into the ambience delay
    StereoArrays<passLength> fadingTaps;     // the taps of before a jump, while they fade out
};

} // namespace tesk
