#include "engine/RoomReverb.h"

#include "engine/FloatLanes.h"

#include <algorithm>
#include <utility>

namespace tesk
{

namespace
{
// FreeVerb's delays in samples at 44.1 kHz; the right side's are longer by the stereo spread.
constexpr std::array<int, 8> combTunings{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> allPassTunings{556, 441, 341, 225};
constexpr int stereoSpread = 23;
constexpr double smoothingSeconds = 0.01;

bool isFrozen(float freezeMode) noexcept
{
    return freezeMode >= 0.5f;
}
} // namespace

void RoomReverb::Ring::setSize(int size)
{
    if (size != this->size())
    {
        position = 0;
        buffer.assign(static_cast<size_t>(size), 0.0f);
    }
    clear();
}

RoomReverb::RoomReverb()
{
    setParameters(Parameters());
    setSampleRate(44100.0);
}

void RoomReverb::setParameters(const Parameters& newParameters) noexcept
{
    constexpr float wetScaleFactor = 3.0f;
    constexpr float dryScaleFactor = 2.0f;

    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue(newParameters.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue(0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue(0.5f * wet * (1.0f - newParameters.width));

    gain = isFrozen(newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void RoomReverb::updateDamping() noexcept
{
    constexpr float roomScaleFactor = 0.28f;
    constexpr float roomOffset = 0.7f;
    constexpr float dampScaleFactor = 0.4f;

    if (isFrozen(parameters.freezeMode))
    {
        damping.setTargetValue(0.0f);
        feedback.setTargetValue(1.0f);
    }
    else
    {
        damping.setTargetValue(parameters.damping * dampScaleFactor);
        feedback.setTargetValue(parameters.roomSize * roomScaleFactor + roomOffset);
    }
}

void RoomReverb::setSampleRate(double sampleRate)
{
    jassert(sampleRate > 0.0);
    const int intSampleRate = static_cast<int>(sampleRate);

    for (size_t i = 0; i < combTunings.size(); ++i)
    {
        sides[0].combs[i].setSize((intSampleRate * combTunings[i]) / 44100);
        sides[1].combs[i].setSize((intSampleRate * (combTunings[i] + stereoSpread)) / 44100);
    }
    for (size_t i = 0; i < allPassTunings.size(); ++i)
    {
        sides[0].allPasses[i].setSize((intSampleRate * allPassTunings[i]) / 44100);
        sides[1].allPasses[i].setSize((intSampleRate * (allPassTunings[i] + stereoSpread)) / 44100);
    }
    for (auto& side : sides)
        side.combLasts.fill(0.0f);

    for (auto* smoother : {&damping, &feedback, &dryGain, &wetGain1, &wetGain2})
        smoother->reset(sampleRate, smoothingSeconds);
}

void RoomReverb::reset() noexcept
{
    for (auto& side : sides)
    {
        for (auto& comb : side.combs)
            comb.clear();
        for (auto& allPass : side.allPasses)
            allPass.clear();
        side.combLasts.fill(0.0f);
    }
}

bool RoomReverb::isQuieterThan(float limit) const noexcept
{
    const auto quiet = [limit](const Ring& ring)
    { return allWithin(ring.buffer.data(), ring.buffer.size(), limit); };
    for (const auto& side : sides)
        if (!allWithin(side.combLasts.data(), side.combLasts.size(), limit)
            || !std::all_of(side.combs.begin(), side.combs.end(), quiet)
            || !std::all_of(side.allPasses.begin(), side.allPasses.end(), quiet))
            return false;
    return true;
}

void RoomReverb::skipSilence(int numSamples) noexcept
{
    // A smoother is stepped once per sample while it ramps and holds its target after, as fill()
    // steps it; a ring whose every entry is zero sounds the same from any position, so the
    // positions need not move.
    for (auto* smoother : {&damping, &feedback, &dryGain, &wetGain1, &wetGain2})
        for (int i = 0; i < numSamples && smoother->isSmoothing(); ++i)
            smoother->getNextValue();
}

void RoomReverb::settleRamps() noexcept
{
    for (auto* smoother : {&damping, &feedback, &dryGain, &wetGain1, &wetGain2})
        smoother->setCurrentAndTargetValue(smoother->getTargetValue());
}

void RoomReverb::processStereo(float* left, float* right, int numSamples) noexcept
{
    for (int done = 0; done < numSamples; done += chunkLength)
        processChunk(left + done, right + done, std::min(chunkLength, numSamples - done));
}

void RoomReverb::fill(juce::SmoothedValue<float>& smoother, float* out, int numSamples) noexcept
{
    if (smoother.isSmoothing())
        for (int i = 0; i < numSamples; ++i)
            out[i] = smoother.getNextValue();
    else
        std::fill(out, out + numSamples, smoother.getTargetValue());
}

void RoomReverb::processChunk(float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        input[static_cast<size_t>(i)] = (left[i] + right[i]) * gain;

    steadyControls = !damping.isSmoothing() && !feedback.isSmoothing();
    fill(damping, dampings.data(), numSamples);
    fill(feedback, feedbacks.data(), numSamples);
    runCombs(sides[0], numSamples, wetL.data());
    runCombs(sides[1], numSamples, wetR.data());
    runAllPasses(sides[0], numSamples, wetL.data());
    runAllPasses(sides[1], numSamples, wetR.data());

    fill(dryGain, drys.data(), numSamples);
    fill(wetGain1, wets1.data(), numSamples);
    fill(wetGain2, wets2.data(), numSamples);
    for (size_t i = 0; i < static_cast<size_t>(numSamples); ++i)
    {
        left[i] = wetL[i] * wets1[i] + wetR[i] * wets2[i] + left[i] * drys[i];
        right[i] = wetR[i] * wets1[i] + wetL[i] * wets2[i] + right[i] * drys[i];
    }
}

// A comb's step: its low-pass state follows the output read from the ring, and the input plus the
// fed-back state goes into the ring in its place. For one comb (float) or four (Float4), with the
// same arithmetic.
template <typename T> T combStep(T output, T& last, float x, float damp, float feedbackLevel) noexcept
{
    last = (output * (1.0f - damp)) + (last * damp);
    JUCE_UNDENORMALISE(last);
    T temp = x + (last * feedbackLevel);
    JUCE_UNDENORMALISE(temp);
    return temp;
}

// Runs body(done, run, lines) over numSamples samples in stretches that end where the first of
// the rings wraps, lines holding where each ring is at the stretch's start, and moves the rings on
// after each: the loops inside need no wrap test.
template <size_t count, typename Body>
void RoomReverb::inStretches(std::array<Ring, count>& rings, int numSamples, Body&& body) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        int run = numSamples - done;
        std::array<float*, count> lines{};
        for (size_t j = 0; j < count; ++j)
        {
            run = std::min(run, rings[j].room());
            lines[j] = rings[j].buffer.data() + rings[j].position;
        }
        body(done, run, std::as_const(lines));
        for (auto& ring : rings)
            ring.moveOn(run);
        done += run;
    }
}

// The eight combs of a side, in stretches that end where the first ring wraps, so the loops have
// no wrap to test. The combs advance four to a vector, each lane its own comb, four samples at a
// time: the four rings' next four outputs are loaded as rows and turned into columns, one per
// sample, and what goes back into the rings is turned back into rows. The rows as loaded hold
// each comb's outputs for four consecutive samples, so the side's output, the comb outputs summed
// in comb order, is taken from them on the way.
void RoomReverb::runCombs(Side& side, int numSamples, float* out) noexcept
{
    static_assert(numCombs == 8, "two vectors of four combs");
    inStretches(
        side.combs, numSamples,
        [&](int done, int run, const std::array<float*, numCombs>& lines)
        {
            Float4 lastA = loadFloat4(side.combLasts.data()), lastB = loadFloat4(side.combLasts.data() + 4);
            const auto rowsOf = [](float* const* four, size_t from)
            {
                return std::array<Float4, 4>{loadFloat4(four[0] + from), loadFloat4(four[1] + from),
                                             loadFloat4(four[2] + from), loadFloat4(four[3] + from)};
            };
            const auto storeRows = [](std::array<Float4, 4>& rows, float* const* four, size_t from)
            {
                transpose(rows[0], rows[1], rows[2], rows[3]);
                for (size_t j = 0; j < 4; ++j)
                    storeFloat4(four[j] + from, rows[j]);
            };
            // With the damping and feedback steady over the chunk, as they are but for a moment after
            // the room changes, their values stay in registers instead of being read every sample.
            const auto advance = [&](auto dampingAt, auto feedbackAt)
            {
                int i = 0;
                for (; i + 4 <= run; i += 4)
                {
                    const auto from = static_cast<size_t>(i);
                    auto a = rowsOf(lines.data(), from);
                    auto b = rowsOf(lines.data() + 4, from);
                    Float4 sum{};
                    for (const auto& rows : {a, b})
                        for (const Float4 row : rows)
                            sum += row;
                    storeFloat4(out + done + i, sum);

                    transpose(a[0], a[1], a[2], a[3]);
                    transpose(b[0], b[1], b[2], b[3]);
                    for (size_t k = 0; k < 4; ++k)
                    {
                        const auto at = static_cast<size_t>(done) + from + k;
                        a[k] = combStep(a[k], lastA, input[at], dampingAt(at), feedbackAt(at));
                        b[k] = combStep(b[k], lastB, input[at], dampingAt(at), feedbackAt(at));
                    }
                    storeRows(a, lines.data(), from);
                    storeRows(b, lines.data() + 4, from);
                }
                for (; i < run; ++i)
                {
                    const auto at = static_cast<size_t>(done + i);
                    float sum = 0.0f;
                    for (const float* line : lines)
                        sum += line[i];
                    out[done + i] = sum;

                    const Float4 outputA{lines[0][i], lines[1][i], lines[2][i], lines[3][i]};
                    const Float4 outputB{lines[4][i], lines[5][i], lines[6][i], lines[7][i]};
                    const Float4 tempA = combStep(outputA, lastA, input[at], dampingAt(at), feedbackAt(at));
                    const Float4 tempB = combStep(outputB, lastB, input[at], dampingAt(at), feedbackAt(at));
                    for (size_t j = 0; j < 4; ++j)
                    {
                        lines[j][i] = tempA[j];
                        lines[j + 4][i] = tempB[j];
                    }
                }
            };
            if (steadyControls)
            {
                const float dampingNow = dampings[0], feedbackNow = feedbacks[0];
                advance([dampingNow](size_t) { return dampingNow; },
                        [feedbackNow](size_t) { return feedbackNow; });
            }
            else
            {
                advance([this](size_t at) { return dampings[at]; },
                        [this](size_t at) { return feedbacks[at]; });
            }
            storeFloat4(side.combLasts.data(), lastA);
            storeFloat4(side.combLasts.data() + 4, lastB);
        });
}

// The four all-passes in series, each sample passing through all four in turn, in stretches
// that end where the first ring wraps. Every ring is longer than a stretch, so within one each
// read comes before the write to the same place and no sample depends on another: four samples
// go through at a time, in vector registers.
void RoomReverb::runAllPasses(Side& side, int numSamples, float* io) noexcept
{
    const auto pass = [](auto x, float* const* lines, size_t i, auto load, auto store)
    {
        for (size_t j = 0; j < numAllPasses; ++j)
        {
            const auto bufferedValue = load(lines[j] + i);
            auto temp = x + (bufferedValue * 0.5f);
            JUCE_UNDENORMALISE(temp);
            store(lines[j] + i, temp);
            x = bufferedValue - x;
        }
        return x;
    };

    inStretches(side.allPasses, numSamples,
                [&](int done, int run, const std::array<float*, numAllPasses>& lines)
                {
                    float* signal = io + done;
                    inLanesOfFour(static_cast<size_t>(run),
                                  [&](size_t i, auto load, auto store) {
                                      store(signal + i, pass(load(signal + i), lines.data(), i, load, store));
                                  });
                });
}

} // namespace tesk
