#include "engine/RoomReverb.h"

#include "engine/FloatLanes.h"

#include <algorithm>

namespace tesk
{

namespace
{
// FreeVerb's delays in samples at 44.1 kHz; the right side's are longer by the stereo spread.
constexpr std::array<int, 8> combTunings{ 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr std::array<int, 4> allPassTunings{ 556, 441, 341, 225 };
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

    for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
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

// The eight combs of a side advance together, four to a vector: each lane keeps its own comb's
// low-pass state and does that comb's arithmetic. Their outputs are summed one by one in comb
// order, as one sample at a time would. A stretch ends where the first ring wraps, so the loop
// itself has no wrap to test.
void RoomReverb::runCombs(Side& side, int numSamples, float* out) noexcept
{
    static_assert(numCombs == 8, "two vectors of four combs");
    for (int done = 0; done < numSamples;)
    {
        int run = numSamples - done;
        std::array<float*, numCombs> lines{};
        for (size_t j = 0; j < lines.size(); ++j)
        {
            run = std::min(run, side.combs[j].room());
            lines[j] = side.combs[j].buffer.data() + side.combs[j].position;
        }

        Float4 lastA = loadFloat4(side.combLasts.data()), lastB = loadFloat4(side.combLasts.data() + 4);
        for (int i = 0; i < run; ++i)
        {
            const auto at = static_cast<size_t>(done + i);
            const float x = input[at];
            const float damp = dampings[at];
            const float feedbackLevel = feedbacks[at];

            std::array<float, numCombs> outputs{};
            float sum = 0.0f;
            for (size_t j = 0; j < outputs.size(); ++j)
            {
                outputs[j] = lines[j][i];
                sum += outputs[j];
            }
            out[at] = sum;

            const Float4 outputA{ outputs[0], outputs[1], outputs[2], outputs[3] };
            const Float4 outputB{ outputs[4], outputs[5], outputs[6], outputs[7] };
            lastA = (outputA * (1.0f - damp)) + (lastA * damp);
            lastB = (outputB * (1.0f - damp)) + (lastB * damp);
            JUCE_UNDENORMALISE(lastA);
            JUCE_UNDENORMALISE(lastB);
            Float4 tempA = x + (lastA * feedbackLevel);
            Float4 tempB = x + (lastB * feedbackLevel);
            JUCE_UNDENORMALISE(tempA);
            JUCE_UNDENORMALISE(tempB);
            for (size_t j = 0; j < 4; ++j)
            {
                lines[j][i] = tempA[j];
                lines[j + 4][i] = tempB[j];
            }
        }
        storeFloat4(side.combLasts.data(), lastA);
        storeFloat4(side.combLasts.data() + 4, lastB);

        for (auto& comb : side.combs)
            comb.moveOn(run);
        done += run;
    }
}

// Each all-pass takes the whole stretch before the next one starts. Its ring is at least a few
// hundred samples long, and a stretch ends where it wraps, so every read comes before the write
// to the same place and the loop runs in vector registers.
void RoomReverb::runAllPasses(Side& side, int numSamples, float* io) noexcept
{
    for (auto& allPass : side.allPasses)
    {
        for (int done = 0; done < numSamples;)
        {
            const int run = std::min(numSamples - done, allPass.room());
            float* __restrict line = allPass.buffer.data() + allPass.position;
            float* __restrict signal = io + done;
            for (int i = 0; i < run; ++i)
            {
                const float bufferedValue = line[i];
                float temp = signal[i] + (bufferedValue * 0.5f);
                JUCE_UNDENORMALISE(temp);
                line[i] = temp;
                signal[i] = bufferedValue - signal[i];
            }
            allPass.moveOn(run);
            done += run;
        }
    }
}

} // namespace tesk
