#include "samples/SyntheticSounds.h"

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

// Per-lane state of one partial's string: the two decays e^(-t / tau) and the two sines as unit
// phasors. The layers of a root share these; only the attack differs between them.
struct StringLanes
{
    alignas(16) double shortDecay[lanes];
    alignas(16) double longDecay[lanes];
    alignas(16) double pCos[lanes];
    alignas(16) double pSin[lanes];
    alignas(16) double qCos[lanes];
    alignas(16) double qSin[lanes];
    double shortStep, longStep, pStepCos, pStepSin, qStepCos, qStepSin;

    explicit StringLanes(const NotePartial& partial)
    {
        for (int lane = 0; lane < lanes; ++lane)
        {
            shortDecay[lane] = std::pow(partial.shortRatio, lane);
            longDecay[lane] = std::pow(partial.longRatio, lane);
            pCos[lane] = std::cos(partial.omega * lane + partial.phase);
            pSin[lane] = std::sin(partial.omega * lane + partial.phase);
            qCos[lane] = std::cos(partial.detunedOmega * lane - partial.phase);
            qSin[lane] = std::sin(partial.detunedOmega * lane - partial.phase);
        }
        shortStep = std::pow(partial.shortRatio, lanes);
        longStep = std::pow(partial.longRatio, lanes);
        pStepCos = std::cos(partial.omega * lanes);
        pStepSin = std::sin(partial.omega * lanes);
        qStepCos = std::cos(partial.detunedOmega * lanes);
        qStepSin = std::sin(partial.detunedOmega * lanes);
    }

    void advance()
    {
        for (int lane = 0; lane < lanes; ++lane)
        {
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
};

// Per-lane attack of one partial in one layer, 1 - e^(-t / tau) being applied when it is used.
struct AttackLanes
{
    alignas(16) double attack[lanes];
    double step;
    bool gone = false;

    explicit AttackLanes(const NotePartial& partial)
    {
        for (int lane = 0; lane < lanes; ++lane)
            attack[lane] = std::pow(partial.attackRatio, lane);
        step = std::pow(partial.attackRatio, lanes);
    }

    void advance()
    {
        if (gone)
            return; // zeros stay zeros
        for (int lane = 0; lane < lanes; ++lane)
            attack[lane] *= step;

        // e^(-t / tau) would sink into denormals, which are very slow to multiply, long after
        // 1 - e^(-t / tau) has become exactly 1. Lane 0 holds the largest value.
        constexpr double attackGone = 1.0e-17; // below half an ulp of 1.0
        if (!gone && attack[0] < attackGone)
        {
            std::fill(std::begin(attack), std::end(attack), 0.0);
            step = 0.0;
            gone = true;
        }
    }
};

// What every layer takes from one string over a run of lanes: the mix of the two decays, the
// envelope it makes once 1 - e^(-t / tau) of the attack is exactly 1, and each side's sum of the
// two sines.
struct StringFrame
{
    alignas(16) double decay[lanes];
    alignas(16) float settled[lanes];
    alignas(16) float sumLeft[lanes];
    alignas(16) float sumRight[lanes];

    void take(const StringLanes& s)
    {
        for (int lane = 0; lane < lanes; ++lane)
        {
            decay[lane] = NotePartial::shortShare * s.shortDecay[lane]
                          + NotePartial::longShare * s.longDecay[lane];
            settled[lane] = float(decay[lane]);
            const auto p = float(s.pSin[lane]);
            const auto q = float(s.qSin[lane]);
            sumLeft[lane] = p + NotePartial::crossLevel * q;
            sumRight[lane] = q + NotePartial::crossLevel * p;
        }
    }
};

// Adds frames [start, start + count) of one partial of one layer into its accumulators.
void renderLanes(const StringFrame& f, const AttackLanes& a, float halfAmplitude, int count,
                 float* __restrict left, float* __restrict right)
{
    if (a.gone)
    {
        for (int lane = 0; lane < count; ++lane)
        {
            left[lane] += halfAmplitude * f.sumLeft[lane] * f.settled[lane];
            right[lane] += halfAmplitude * f.sumRight[lane] * f.settled[lane];
        }
        return;
    }
    for (int lane = 0; lane < count; ++lane)
    {
        const auto envelope = float((1.0 - a.attack[lane]) * f.decay[lane]);
        left[lane] += halfAmplitude * f.sumLeft[lane] * envelope;
        right[lane] += halfAmplitude * f.sumRight[lane] * envelope;
    }
}

struct LayerSignal
{
    std::vector<float> left, right;
};

// The summed partials of several layers of one root. Their recipes have the same length and
// partial n of each is the same string (same frequencies, phases and decays; only the attack and
// the level belong to the layer), so the strings run once for all layers. Sines and decays run as
// recurrences in double precision (phasor rotation, repeated multiplication); over the longest
// note they stay within about 1e-12 of direct evaluation, far below one 16-bit step. Every frame
// adds its partials in rising order, whichever way the work is cut.
std::vector<LayerSignal> renderPartials(const std::vector<NoteRecipe>& recipes)
{
    const int numFrames = recipes.front().numFrames;
    const NoteRecipe* fullest = &recipes.front();
    for (const auto& recipe : recipes)
        if (recipe.partials.size() > fullest->partials.size())
            fullest = &recipe;

    std::vector<StringLanes> strings;
    for (const auto& partial : fullest->partials)
        strings.emplace_back(partial);

    std::vector<std::vector<AttackLanes>> attacks(recipes.size());
    std::vector<LayerSignal> signals(recipes.size());
    for (size_t r = 0; r < recipes.size(); ++r)
    {
        for (const auto& partial : recipes[r].partials)
            attacks[r].emplace_back(partial);
        signals[r].left.assign(size_t(numFrames), 0.0f);
        signals[r].right.assign(size_t(numFrames), 0.0f);
    }

    StringFrame frame;
    for (int start = 0; start < numFrames; start += lanes)
    {
        const int count = std::min(lanes, numFrames - start);
        for (size_t n = 0; n < strings.size(); ++n)
        {
            frame.take(strings[n]);
            for (size_t r = 0; r < recipes.size(); ++r)
            {
                if (n >= attacks[r].size())
                    continue;
                renderLanes(frame, attacks[r][n], 0.5f * recipes[r].partials[n].amplitude, count,
                            signals[r].left.data() + start, signals[r].right.data() + start);
                attacks[r][n].advance();
            }
            strings[n].advance();
        }
    }
    return signals;
}

// The attack knock on top of the partials, then the buffer at the recipe's level, whatever the
// peak the partials happened to reach.
std::shared_ptr<SampleBuffer> finishNote(const NoteRecipe& recipe, LayerSignal& signal, int rootNote)
{
    const int n = recipe.numFrames;
    const int knockFrames = std::min(n, attackTransientLength);
    for (int i = 0; i < knockFrames; ++i)
    {
        signal.left[size_t(i)] += recipe.knockLevel * float(attackTransientLeft(i)) / float(sampleFullScale);
        signal.right[size_t(i)] +=
            recipe.knockLevel * float(attackTransientRight(i)) / float(sampleFullScale);
    }

    auto buffer =
        makeNormalisedBuffer(signal.left.data(), signal.right.data(), n, syntheticSampleRate, rootNote);
    buffer->gain = recipe.gain;
    return buffer;
}
} // namespace

std::shared_ptr<SampleBuffer> makeSyntheticNote(int rootNote, int layer)
{
    const std::vector<NoteRecipe> recipes{ makeNoteRecipe(rootNote, layer) };
    auto signals = renderPartials(recipes);
    return finishNote(recipes[0], signals[0], rootNote);
}

std::array<std::shared_ptr<SampleBuffer>, 2> makeSyntheticLayers(int rootNote)
{
    const std::vector<NoteRecipe> recipes{ makeNoteRecipe(rootNote, 1), makeNoteRecipe(rootNote, 2) };
    auto signals = renderPartials(recipes);
    return { finishNote(recipes[0], signals[0], rootNote), finishNote(recipes[1], signals[1], rootNote) };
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
