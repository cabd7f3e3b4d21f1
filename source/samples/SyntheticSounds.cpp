#include "samples/SyntheticSounds.h"

#include "samples/AttackTransient.h"
#include "samples/KeyMapLayout.h"
#include "samples/SyntheticNoteRecipe.h"

#include <cmath>

namespace tesk
{

namespace
{
constexpr double synthRate = 48000.0;
constexpr double twoPi = 6.283185307179586;

std::shared_ptr<SampleBuffer> makeBuffer(int numSamples, int rootNote, float gain)
{
    auto buffer = std::make_shared<SampleBuffer>();
    buffer->sampleRate = synthRate;
    buffer->numSamples = numSamples;
    buffer->rootNote = rootNote;
    buffer->gain = gain;
    buffer->left.resize(size_t(numSamples));
    buffer->right.resize(size_t(numSamples));
    return buffer;
}

// Frames advanced together. Each lane carries its own oscillators and decays, so the inner loop
// has no dependency between lanes and the compiler can keep it in vector registers.
constexpr int lanes = 8;

// Adds one partial to the accumulators. Sines and decays run as recurrences in double precision
// (complex rotation, repeated multiplication); over the longest note they stay within about 1e-11
// of direct evaluation, far below one 16-bit step.
void addPartial(const NotePartial& partial, int numFrames, float* left, float* right)
{
    alignas(32) double attack[lanes], shortDecay[lanes], longDecay[lanes];
    alignas(32) double pCos[lanes], pSin[lanes], qCos[lanes], qSin[lanes];
    for (int lane = 0; lane < lanes; ++lane)
    {
        attack[lane] = std::pow(partial.attackRatio, lane);
        shortDecay[lane] = std::pow(partial.shortRatio, lane);
        longDecay[lane] = std::pow(partial.longRatio, lane);
        pCos[lane] = std::cos(partial.omega * lane + partial.phase);
        pSin[lane] = std::sin(partial.omega * lane + partial.phase);
        qCos[lane] = std::cos(partial.detunedOmega * lane - partial.phase);
        qSin[lane] = std::sin(partial.detunedOmega * lane - partial.phase);
    }

    const double attackStep = std::pow(partial.attackRatio, lanes);
    const double shortStep = std::pow(partial.shortRatio, lanes);
    const double longStep = std::pow(partial.longRatio, lanes);
    const double pStepCos = std::cos(partial.omega * lanes), pStepSin = std::sin(partial.omega * lanes);
    const double qStepCos = std::cos(partial.detunedOmega * lanes);
    const double qStepSin = std::sin(partial.detunedOmega * lanes);
    const float halfAmplitude = 0.5f * partial.amplitude;

    for (int start = 0; start < numFrames; start += lanes)
    {
        const int count = std::min(lanes, numFrames - start);
        float* leftOut = left + start;
        float* rightOut = right + start;
        if (count == lanes)
        {
            for (int lane = 0; lane < lanes; ++lane)
            {
                const auto envelope = float((1.0 - attack[lane])
                                            * (NotePartial::shortShare * shortDecay[lane]
                                               + NotePartial::longShare * longDecay[lane]));
                const auto p = float(pSin[lane]);
                const auto q = float(qSin[lane]);
                leftOut[lane] += halfAmplitude * (p + NotePartial::crossLevel * q) * envelope;
                rightOut[lane] += halfAmplitude * (q + NotePartial::crossLevel * p) * envelope;
            }
        }
        else
        {
            for (int lane = 0; lane < count; ++lane)
            {
                const auto envelope = float((1.0 - attack[lane])
                                            * (NotePartial::shortShare * shortDecay[lane]
                                               + NotePartial::longShare * longDecay[lane]));
                const auto p = float(pSin[lane]);
                const auto q = float(qSin[lane]);
                leftOut[lane] += halfAmplitude * (p + NotePartial::crossLevel * q) * envelope;
                rightOut[lane] += halfAmplitude * (q + NotePartial::crossLevel * p) * envelope;
            }
        }

        for (int lane = 0; lane < lanes; ++lane)
        {
            attack[lane] *= attackStep;
            shortDecay[lane] *= shortStep;
            longDecay[lane] *= longStep;
            const double pc = pCos[lane], ps = pSin[lane];
            pCos[lane] = pc * pStepCos - ps * pStepSin;
            pSin[lane] = pc * pStepSin + ps * pStepCos;
            const double qc = qCos[lane], qs = qSin[lane];
            qCos[lane] = qc * qStepCos - qs * qStepSin;
            qSin[lane] = qc * qStepSin + qs * qStepCos;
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

    float peak = NoteRecipe::minimumPeak;
    for (int i = 0; i < n; ++i)
        peak = std::max({ peak, std::abs(left[size_t(i)]), std::abs(right[size_t(i)]) });
    const float scale = float(sampleFullScale) / peak;

    auto buffer = makeBuffer(n, rootNote, recipe.gain);
    for (int i = 0; i < n; ++i)
    {
        buffer->left[size_t(i)] = toStoredSample(scale * left[size_t(i)]);
        buffer->right[size_t(i)] = toStoredSample(scale * right[size_t(i)]);
    }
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

    const double omega = twoPi * (baseHz + hzPerHammer * hammerIndex);
    auto buffer = makeBuffer(length, noiseRootNote, gain);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / synthRate;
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

    const double omega = twoPi * (down ? downHz : upHz);
    auto buffer = makeBuffer(length, noiseRootNote, gain);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / synthRate;
        const double v = std::exp(-t / decaySeconds) * (1.0 - std::exp(-t / attackSeconds))
                         * std::sin(omega * t * std::exp(-pitchFall * t));
        buffer->left[size_t(i)] = toStoredSample(v * sampleFullScale);
    }
    buffer->right = buffer->left;
    return buffer;
}

} // namespace tesk
