#include "samples/SyntheticSounds.h"

#include "common/ExactlyEqual.h"
#include "samples/AttackTransient.h"
#include "samples/KeyMapLayout.h"
#include "samples/SyntheticNoteRecipe.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tesk
{

namespace
{

// Frames advanced together. Each lane carries its own oscillators and decays for every 64th
// frame, so the loops below are plain array loops without dependencies between lanes, which the
// compiler turns into vector code.
constexpr int lanes = 64;

// Per-lane state of one partial: the decays e^(-t / tau) and the two sines as unit phasors.
struct PartialLanes
{
    alignas(16) double attack[lanes];
    alignas(16) double shortDecay[lanes];
    alignas(16) double longDecay[lanes];
    alignas(16) double pCos[lanes];
    alignas(16) double pSin[lanes];
    alignas(16) double qCos[lanes];
    alignas(16) double qSin[lanes];
};

// Writes frames [start, start + count) of one partial into the accumulators.
void renderLanes(const PartialLanes& s, float halfAmplitude, int count, float* __restrict left,
                 float* __restrict right)
{
    for (int lane = 0; lane < count; ++lane)
    {
        const auto envelope = float((1.0 - s.attack[lane])
                                    * (NotePartial::shortShare * s.shortDecay[lane]
                                       + NotePartial::longShare * s.longDecay[lane]));
        const auto p = float(s.pSin[lane]);
        const auto q = float(s.qSin[lane]);
        left[lane] += halfAmplitude * (p + NotePartial::crossLevel * q) * envelope;
        right[lane] += halfAmplitude * (q + NotePartial::crossLevel * p) * envelope;
    }
}

// Adds one partial to the accumulators. Sines and decays run as recurrences in double precision
// (phasor rotation, repeated multiplication); over the longest note they stay within about 1e-12
// of direct evaluation, far below one 16-bit step.
void addPartial(const NotePartial& partial, int numFrames, float* left, float* right)
{
    PartialLanes s;
    for (int lane = 0; lane < lanes; ++lane)
    {
        s.attack[lane] = std::pow(partial.attackRatio, lane);
        s.shortDecay[lane] = std::pow(partial.shortRatio, lane);
        s.longDecay[lane] = std::pow(partial.longRatio, lane);
        s.pCos[lane] = std::cos(partial.omega * lane + partial.phase);
        s.pSin[lane] = std::sin(partial.omega * lane + partial.phase);
        s.qCos[lane] = std::cos(partial.detunedOmega * lane - partial.phase);
        s.qSin[lane] = std::sin(partial.detunedOmega * lane - partial.phase);
    }

    double attackStep = std::pow(partial.attackRatio, lanes);
    const double shortStep = std::pow(partial.shortRatio, lanes);
    const double longStep = std::pow(partial.longRatio, lanes);
    const double pStepCos = std::cos(partial.omega * lanes), pStepSin = std::sin(partial.omega * lanes);
    const double qStepCos = std::cos(partial.detunedOmega * lanes);
    const double qStepSin = std::sin(partial.detunedOmega * lanes);
    const float halfAmplitude = 0.5f * partial.amplitude;

    for (int start = 0; start < numFrames; start += lanes)
    {
        renderLanes(s, halfAmplitude, std::min(lanes, numFrames - start), left + start, right + start);

        for (int lane = 0; lane < lanes; ++lane)
        {
            s.attack[lane] *= attackStep;
            s.shortDecay[lane] *= shortStep;
            s.longDecay[lane] *= longStep;
            const double pc = s.pCos[lane], ps = s.pSin[lane];
            s.pCos[lane] = pc * pStepCos - ps * pStepSin;
            s.pSin[lane] = pc * pStepSin + ps * pStepCos;
            const double qc = s.qCos[lane], qs = s.qSin[lane];
            s.qCos[lane] = qc * qStepCos - qs * qStepSin;
            s.qSin[lane] = qc * qStepSin + qs * qStepCos;
        }

        // The attack's e^(-t / tau) would sink into denormals, which are very slow to multiply,
        // long after 1 - e^(-t / tau) has become exactly 1. Lane 0 holds the largest value.
        constexpr double attackGone = 1.0e-17; // below half an ulp of 1.0
        if (!exactlyEqual(attackStep, 0.0) && s.attack[0] < attackGone)
        {
            std::fill(std::begin(s.attack), std::end(s.attack), 0.0);
            attackStep = 0.0;
        }
    }
}
} // namespace

std::shared_ptr<SampleBuffer> makeSyntheticNote(int rootNote, int layer)
{
    const auto recipe = makeNoteRecipe(rootNote, layer);
    const int n = recipe.numFrames;
    std::vector<float> left(size_t(n), 0.0f), right(size_t(n), 0.0f);

    for (const auto& partial : recipe.partials)
        addPartial(partial, n, left.data(), right.data());

    const int knockFrames = std::min(n, attackTransientLength);
    for (int i = 0; i < knockFrames; ++i)
    {
        left[size_t(i)] += recipe.knockLevel * float(attackTransientLeft(i)) / float(sampleFullScale);
        right[size_t(i)] += recipe.knockLevel * float(attackTransientRight(i)) / float(sampleFullScale);
    }

    // The level is the recipe's, whatever the peak the partials happened to reach.
    auto buffer = makeNormalisedBuffer(left.data(), right.data(), n, syntheticSampleRate, rootNote);
    buffer->gain = recipe.gain;
    return buffer;
}

std::shared_ptr<SampleBuffer> makeSyntheticHammer(int hammerIndex)
{
    constexpr int length = 8640;            // 0.18 s
    constexpr double baseHz = 88.0;         // hammer 1 starts 12 Hz above this
    constexpr double hzPerHammer = 12.0;
    constexpr double pitchFall = 7.0;       // per second, in the phase's exponent
    constexpr double decaySeconds = 0.02;
    constexpr double attackSeconds = 0.0018;
    constexpr double toneLevel = 0.45;
    constexpr double knockLevel = 0.65;
    constexpr float gain = 0.5f / float(sampleFullScale);

    const double omega = juce::MathConstants<double>::twoPi * (baseHz + hzPerHammer * hammerIndex);
    auto buffer = makeEmptyBuffer(length, syntheticSampleRate, noiseRootNote, gain);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / syntheticSampleRate;
        const double tone = std::sin(omega * t * std::exp(-pitchFall * t)) * std::exp(-t / decaySeconds)
                            * (1.0 - std::exp(-t / attackSeconds)) * toneLevel;
        double knockLeft = 0.0, knockRight = 0.0;
        if (i < attackTransientLength)
        {
            knockLeft = knockLevel * attackTransientLeft(i) / double(sampleFullScale);
            knockRight = knockLevel * attackTransientRight(i) / double(sampleFullScale);
        }
        buffer->left[size_t(i)] = toStoredSample((tone + knockLeft) * sampleFullScale);
        buffer->right[size_t(i)] = toStoredSample((tone + knockRight) * sampleFullScale);
    }
    return buffer;
}

std::shared_ptr<SampleBuffer> makeSyntheticPedal(bool down)
{
    constexpr int length = 24000; // 0.5 s
    constexpr double downHz = 55.0, upHz = 65.0;
    constexpr double pitchFall = 4.0; // per second, in the phase's exponent
    constexpr double decaySeconds = 0.055;
    constexpr double attackSeconds = 0.008;
    constexpr float gain = 0.4f / float(sampleFullScale);

    const double omega = juce::MathConstants<double>::twoPi * (down ? downHz : upHz);
    auto buffer = makeEmptyBuffer(length, syntheticSampleRate, noiseRootNote, gain);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / syntheticSampleRate;
        const double v = std::exp(-t / decaySeconds) * (1.0 - std::exp(-t / attackSeconds))
                         * std::sin(omega * t * std::exp(-pitchFall * t));
        buffer->left[size_t(i)] = toStoredSample(v * sampleFullScale);
    }
    buffer->right = buffer->left;
    return buffer;
}

} // namespace tesk
