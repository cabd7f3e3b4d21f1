#include "samples/SyntheticNoteRecipe.h"

#include "samples/KeyMapLayout.h"
#include "samples/SampleBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace tesk
{

namespace
{
constexpr double topPartialHz = 21600.0;
constexpr double partialBudgetHz = 20160.0; // f0 times the partial count stays below this
constexpr double detuneRatio = 1.0006644867215873; // 2^(1.15 / 1200): 1.15 cents
constexpr double phasePerPartial = 1.17;           // radians

struct LayerVoicing
{
    int maxPartials;
    double attackSeconds;
    double knockLevel;
    float gain;
    // Levels of partials 2, 3 and 4 in dB (before the bass lift), and the fall per partial above 4.
    double level2, level3, level4, fallPerPartial;
};

constexpr LayerVoicing softVoicing{ 7, 0.0085, 0.065, 0.72f / float(sampleFullScale),
                                    -20.5, -37.0, -48.0, 11.5 };
constexpr LayerVoicing hardVoicing{ 10, 0.005, 0.115, 0.92f / float(sampleFullScale),
                                    -13.5, -24.5, -34.0, 8.2 };

double partialLevelDb(const LayerVoicing& voicing, int h, double bassLift)
{
    // Low notes get their second to fourth partials lifted, thickening the bass.
    constexpr double lift2 = 8.5, lift3 = 11.0, lift4 = 10.0;
    switch (h)
    {
        case 1: return 0.0;
        case 2: return voicing.level2 + lift2 * bassLift;
        case 3: return voicing.level3 + lift3 * bassLift;
        case 4: return voicing.level4 + lift4 * bassLift;
        default: return voicing.level4 - voicing.fallPerPartial * (h - 4);
    }
}

double perFrameDecay(double tauSeconds)
{
    return std::exp(-1.0 / (syntheticSampleRate * tauSeconds));
}
} // namespace

NoteRecipe makeNoteRecipe(int rootNote, int layer)
{
    const bool soft = layer == 1;
    auto voicing = soft ? softVoicing : hardVoicing;
    // Any layer but 1 takes the hard voicing, yet only layer 2 gets its full set of partials.
    voicing.maxPartials = layer == 2 ? hardVoicing.maxPartials : softVoicing.maxPartials;

    // Higher keys ring shorter and are more inharmonic.
    const double k = keyPosition(rootNote);
    constexpr double longestSeconds = 3.2, shorteningSeconds = 1.2;

    NoteRecipe recipe;
    recipe.numFrames = int((longestSeconds - shorteningSeconds * k) * syntheticSampleRate);
    recipe.knockLevel = float(voicing.knockLevel * (1.0 - 0.35 * k)); // the knock softens upwards
    recipe.gain = voicing.gain;

    const double f0 = juce::MidiMessage::getMidiNoteInHertz(rootNote);
    const double inharmonicity = 9.0e-5 * std::exp(3.9 * k);
    const int partialCount = std::max(1, std::min(int(std::floor(partialBudgetHz / f0)), voicing.maxPartials));
    const double bassLift = std::max((54 - rootNote) / 33.0, 0.0);

    for (int h = 1; h <= partialCount; ++h)
    {
        const double frequency = f0 * h * std::sqrt(1.0 + inharmonicity * h * h);
        if (frequency >= topPartialHz)
            break;

        // Higher partials ring shorter and start faster.
        const int e = h - 1;
        const double longTau = std::clamp((4.8 - 2.8 * k) / (1.0 + 0.32 * e), 0.35, 5.2);
        const double shortTau = std::clamp((1.1 - 0.65 * k) / (1.0 + 0.45 * e), 0.08, 1.4);
        const double attackTau = voicing.attackSeconds / (1.0 + 0.15 * e);

        NotePartial partial;
        partial.omega = juce::MathConstants<double>::twoPi * frequency / syntheticSampleRate;
        partial.detunedOmega = partial.omega * detuneRatio;
        partial.phase = phasePerPartial * h;
        partial.attackRatio = perFrameDecay(attackTau);
        partial.shortRatio = perFrameDecay(shortTau);
        partial.longRatio = perFrameDecay(longTau);
        partial.amplitude = float(std::pow(10.0, partialLevelDb(voicing, h, bassLift) / 20.0));
        recipe.partials.push_back(partial);
    }
    return recipe;
}

} // namespace tesk
