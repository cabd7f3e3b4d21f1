#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace tesk
{

// The room: JUCE's stereo reverb (juce::Reverb, eight parallel combs and four series all-passes
// on each side, FreeVerb's tunings), computed filter by filter over a stretch of samples instead
// of sample by sample. Each filter sees the same inputs and does the same operations in the same
// order, so every output sample equals juce::Reverb's bit for bit. What changes is the work per
// sample: no integer division to wrap each of the 24 ring positions, the eight combs of a side
// advancing together in one loop, and the all-passes and the output mix running over whole
// arrays.
class RoomReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    RoomReverb();

    const Parameters& getParameters() const noexcept { return parameters; }
    void setParameters(const Parameters& newParameters) noexcept;

    // Sizes the filters for the rate (allocates) and clears them.
    void setSampleRate(double sampleRate);
    void reset() noexcept;

    void processStereo(float* left, float* right, int numSamples) noexcept;

    // True when every delay line entry and filter state is within ±limit.
    bool isQuieterThan(float limit) const noexcept;
    // What processStereo does to the settings' ramps over numSamples samples, and nothing else:
    // for a reverb whose every delay line and filter holds exact zeros and whose input is silent,
    // which it leaves as they are.
    void skipSilence(int numSamples) noexcept;
    // Every setting stands at its target, its ramp ended.
    void settleRamps() noexcept;

private:
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;
    static constexpr int chunkLength = 256;
    using ChunkFloats = std::array<float, chunkLength>;

    // A delay line read and written at one position that moves on by one each sample.
    struct Ring
    {
        std::vector<float> buffer;
        int position = 0;

        void setSize(int size);
        void clear() noexcept { std::fill(buffer.begin(), buffer.end(), 0.0f); }
        int size() const noexcept { return static_cast<int>(buffer.size()); }
        // Samples left before the position wraps to the start.
        int room() const noexcept { return size() - position; }
        void moveOn(int count) noexcept
        {
            position += count;
            if (position >= size())
                position -= size();
        }
    };

    struct Side
    {
        std::array<Ring, numCombs> combs;
        std::array<float, numCombs> combLasts{}; // each comb's low-pass state
        std::array<Ring, numAllPasses> allPasses;
    };

    template <size_t count, typename Body>
    static void inStretches(std::array<Ring, count>& rings, int numSamples, Body&& body) noexcept;
    void processChunk(float* left, float* right, int numSamples) noexcept;
    void runCombs(Side& side, int numSamples, float* out) noexcept;
    static void runAllPasses(Side& side, int numSamples, float* io) noexcept;
    void updateDamping() noexcept;
    static void fill(juce::SmoothedValue<float>& smoother, float* out, int numSamples) noexcept;

    Parameters parameters;
    float gain = 0.0f;
    std::array<Side, 2> sides;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    // One chunk's input, per-sample controls and the two sides' wet signals.
    ChunkFloats input{}, dampings{}, feedbacks{}, drys{}, wets1{}, wets2{}, wetL{}, wetR{};
    bool steadyControls = true; // damping and feedback hold one value over the chunk
};

} // namespace tesk
