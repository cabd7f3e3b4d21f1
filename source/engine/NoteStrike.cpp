/*
 * Turns a key's velocity into what a new note needs: its gain, a pair of layers with equal-power
 * weights, the frames skipped at the start, the attack rate, the tone filter coefficient and the
 * hammer noise. The velocity is limited and lowered by the soft pedal first. Each curve then reads
 * it along with the context's dynamics, character and tightness.
 */
#include "engine/NoteStrike.h"

#include "engine/OnePole.h"
#include "engine/PianoTuning.h"
#include "samples/KeyMapLayout.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace tesk
{

NoteStrike strikeNote(int note, float velocity, const KeySlot& key, const NoteOnContext& context)
{
    using namespace tuning;

    NoteStrike strike;
    // jlimit takes (low, high, value), so a zero or negative velocity still plays at
    // velocity::softest.
    float played = juce::jlimit(velocity::softest, 1.0f, velocity);
    if (context.softPedal)
        played *= velocity::softPedalFactor;
    strike.velocity = played;
    strike.keyPosition = static_cast<float>(keyPosition(note));

    const double v = played;
    const double d = context.dynamics;
    const double c = context.character;
    const double t = context.tightness;
    const double k = strike.keyPosition;
    const double r = context.sampleRate;

    // Dynamics shifts the exponent. For v below 1, a smaller exponent gives a larger pow, so
    // lowering it lifts soft notes toward the loud end.
    strike.gain = static_cast<float>(
        gain::atNoVelocity + gain::range * std::pow(v, gain::exponent - gain::dynamicsFlattening * d));

    // Two layers blend from one to the other over the whole range; more are walked through, two
    // neighbours at a time.
    double blend = 0.0;
    if (key.layerCount <= 2)
    {
        blend = std::clamp((layerBlend::atNoDynamics + layerBlend::dynamicsShare * d) * std::pow(v, layerBlend::exponent),
                           0.0, 1.0);
    }
    else
    {
        // Example: with 4 layers and a clamped curve of 0.7, place is 2.1. That gives softer 2,
        // louder 3 and blend 0.1. At a curve of 1, place is 3; min keeps softer at 2, so louder is
        // 3 and blend is 1.
        const double place = std::clamp((layerAxis::atNoDynamics + layerAxis::dynamicsShare * d) *
                                            std::pow(v, layerAxis::exponent),
                                        0.0, 1.0) *
                             (key.layerCount - 1);
        strike.softerLayer = std::min(static_cast<int>(place), key.layerCount - 2);
        strike.louderLayer = strike.softerLayer + 1;
        blend = place - strike.softerLayer;
    }
    // cos² + sin² = 1 keeps the summed power fixed: a blend of 0 plays only the softer layer, and
    // 1 only the louder.
    const double angle = blend * juce::MathConstants<double>::halfPi;
    strike.softWeight = static_cast<float>(std::cos(angle));
    strike.hardWeight = static_cast<float>(std::sin(angle));

    // Many layers carry the recorded piano's own loudness, which the velocity gain above already
    // gives. So the two layers' mix is brought to the loudest layer's level, and loudness follows
    // the velocity gain alone while the layers give the tone. What the mix measures follows from
    // the layers' levels and how alike they are.
    if (key.layerCount > 2)
    {
        const double a = strike.softWeight, b = strike.hardWeight;
        const double l1 = key.attackLevel[static_cast<size_t>(strike.softerLayer)];
        const double l2 = key.attackLevel[static_cast<size_t>(strike.louderLayer)];
        const double rho = key.likenessToNext[static_cast<size_t>(strike.softerLayer)];
        // With rho 1 this is a·l1 + b·l2, and with rho 0 the powers add. The max keeps sqrt from a
        // negative sum.
        const double mixed = std::sqrt(std::max(a * a * l1 * l1 + b * b * l2 * l2 + 2.0 * a * b * rho * l1 * l2, 0.0));
        const double loudest = key.attackLevel[static_cast<size_t>(key.layerCount - 1)];
        // A zero level would divide by zero, so the velocity gain is then left as it is.
        if (mixed > 0.0 && loudest > 0.0)
            strike.gain = static_cast<float>(strike.gain * loudest / mixed);
    }

    // Counted in frames at the soft layer's sample rate; a tightness of 0 skips nothing.
    strike.startFrame = key.softLayer()->sampleRate * (startSkip::atNoVelocity + startSkip::velocityShare * v) *
                        t * startSkip::longestSeconds;

    const double attackSeconds =
        context.voicing.attackTime + attack::seconds * (1.0 - attack::tightnessShortening * t) *
                                         (attack::atNoVelocity - attack::velocityShortening * v);
    // The floor on the attack length in samples keeps the step finite when attackSeconds is near
    // zero or negative.
    strike.attackStep = static_cast<float>(1.0 / std::max(r * attackSeconds, attack::shortestSamples));

    const double toneHz = (tone::baseHz + tone::velocityHz * std::pow(v, tone::velocityExponent) +
                           tone::dynamicsHz * d - tone::characterHz * c + tone::keyHz * k) *
                          context.voicing.brightness;
    // Limits the cutoff to between tone::lowestHz and a fixed fraction of the sample rate.
    const double cutoff =
        toneHz < tone::lowestHz ? tone::lowestHz : std::min(toneHz, tone::highestOfRate * r);
    strike.filterCoeff = onePoleCoefficient(cutoff, r);

    const float kf = strike.keyPosition;
    strike.hammerGain =
        (hammerNoise::atA0 + hammerNoise::keyShare * (1.0f - hammerNoise::trebleSoftening * kf)) *
        (hammerNoise::atNoVelocity +
         hammerNoise::velocityShare * std::pow(played, hammerNoise::velocityExponent));
    // The hammer's rate is linear in key position and played velocity.
    strike.hammerRate =
        hammerNoise::rateAtA0 + hammerNoise::rateKeyRise * kf + hammerNoise::rateVelocityRise * played;
    return strike;
}

} // namespace tesk
