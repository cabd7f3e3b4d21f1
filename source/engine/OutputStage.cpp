#include "engine/OutputStage.h"

#include "engine/FloatLanes.h"
#include "engine/RingCopy.h"

#include <algorithm>
#include <cmath>

namespace tesk
{

namespace
{
constexpr double preDelaySeconds = 0.032;
constexpr int shortestPreDelay = 512;

constexpr float sendBaseCutoffHz = 2400.0f;
constexpr float lowestSendHz = 1200.0f;
constexpr float highestSendHz = 6500.0f;
constexpr float presenceInSend = 0.25f;
constexpr float reverbReturn = 0.55f;

constexpr float clipKnee = 0.7f;   // below this magnitude the signal passes untouched
constexpr float clipRange = 0.26f; // the most the clipper adds above the knee

juce::Reverb::Parameters makeReverbParameters(float roomSize, float damping, float wet, float dry,
                                              float width)
{
    juce::Reverb::Parameters p;
    p.roomSize = roomSize;
    p.damping = damping;
    p.wetLevel = wet;
    p.dryLevel = dry;
    p.width = width;
    p.freezeMode = 0.0f;
    return p;
}
} // namespace

OutputStage::OutputStage()
{
    // Sized for the initial rate so that a block rendered before the first prepare still has
    // somewhere to go.
    sendDelayL.assign(static_cast<size_t>(preDelayLengthFor(sampleRate)), 0.0f);
    sendDelayR.assign(sendDelayL.size(), 0.0f);
    sendBuffer.setSize(2, minimumSendFrames);
}

RoomSettings OutputStage::roomSettingsFor(const EngineParams& params) noexcept
{
    const float reverb = juce::jlimit(0.0f, 1.0f, params.reverb);
    const float character = juce::jlimit(0.0f, 1.0f, params.character);

    RoomSettings room;
    room.roomSize = juce::jlimit(0.3f, 0.98f, 0.5f + 0.36f * reverb + 0.12f * character);
    room.damping = juce::jlimit(0.28f, 0.94f, 0.8f - 0.38f * params.voicing.presence + 0.15f * character);
    room.width = juce::jlimit(0.35f, 1.0f, 0.65f * params.voicing.width);
    return room;
}

float OutputStage::sendCutoffHz(float brightness) noexcept
{
    return std::clamp(sendBaseCutoffHz * brightness, lowestSendHz, highestSendHz);
}

float OutputStage::sendGain(float character, float reverb) noexcept
{
    return std::clamp((0.68f + 0.25f * character) * reverb, 0.0f, 1.0f);
}

float OutputStage::softClip(float x) noexcept
{
    const float magnitude = std::abs(x);
    if (!(magnitude > clipKnee))
        return x;
    const float clipped = clipKnee + clipRange * std::tanh((magnitude - clipKnee) / clipRange);
    return x < 0.0f ? -clipped : clipped;
}

int OutputStage::preDelayLengthFor(double rate) noexcept
{
    return std::max(shortestPreDelay, static_cast<int>(rate * preDelaySeconds));
}

void OutputStage::prepare(double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;

    const auto length = static_cast<size_t>(preDelayLengthFor(sampleRate));
    sendDelayL.assign(length, 0.0f);
    sendDelayR.assign(length, 0.0f);
    sendDelayPos = 0;
    sendBuffer.setSize(2, std::max(minimumSendFrames, maximumBlockSize));

    roomReverb.setSampleRate(sampleRate);
    // The room the reverb starts with, fully wet, until the first block sets its own.
    roomReverb.setParameters(makeReverbParameters(0.82f, 0.74f, 1.0f, 0.0f, 0.96f));
    reset();
}

void OutputStage::reset() noexcept
{
    sendLowL = sendLowR = 0.0f;
    std::fill(sendDelayL.begin(), sendDelayL.end(), 0.0f);
    std::fill(sendDelayR.begin(), sendDelayR.end(), 0.0f);
    roomReverb.reset();
}

void OutputStage::updateRoom(const EngineParams& params) noexcept
{
    const auto room = roomSettingsFor(params);
    auto parameters = roomReverb.getParameters();
    parameters.roomSize = room.roomSize;
    parameters.damping = room.damping;
    parameters.width = room.width;
    roomReverb.setParameters(parameters);
}

bool OutputStage::isSendQuieterThan(float limit) const noexcept
{
    return std::abs(sendLowL) <= limit && std::abs(sendLowR) <= limit
           && allWithin(sendDelayL.data(), sendDelayL.size(), limit)
           && allWithin(sendDelayR.data(), sendDelayR.size(), limit);
}

float OutputStage::returnPeak(int numSamples) const noexcept
{
    const int n = std::clamp(numSamples, 0, sendCapacity());
    return std::max(sendBuffer.getMagnitude(0, 0, n), sendBuffer.getMagnitude(1, 0, n));
}

void OutputStage::clearSend(int numSamples) noexcept
{
    sendBuffer.clear(0, numSamples);
}

void OutputStage::processDirect(int numSamples, int sendOffset, StereoIn mix, StereoIn presence,
                                const OutputControls& in, StereoOut out) noexcept
{
    float* sendL = sendBuffer.getWritePointer(0, sendOffset);
    float* sendR = sendBuffer.getWritePointer(1, sendOffset);
    const int length = preDelayLength();

    // About 32 ms of pre-delay keeps the room behind the attack. Each sample writes its slot and
    // reads the next one, written length - 1 samples before; within a stretch shorter than that,
    // all the reads may come first and all the writes after, each as at most two plain copies.
    for (int done = 0; done < numSamples;)
    {
        const int stretch = std::min(numSamples - done, length - 1);
        const int readFrom = sendDelayPos + 1 < length ? sendDelayPos + 1 : 0;
        copyFromRing(sendDelayL.data(), length, readFrom, sendL + done, stretch);
        copyFromRing(sendDelayR.data(), length, readFrom, sendR + done, stretch);
        copyIntoRing(mix.left + done, sendDelayL.data(), length, sendDelayPos, stretch);
        copyIntoRing(mix.right + done, sendDelayR.data(), length, sendDelayPos, stretch);
        sendDelayPos = (sendDelayPos + stretch) % length;
        done += stretch;
    }

    // The send filter carries state from sample to sample; with a steady brightness its
    // coefficient is the same for every sample. Its state is kept in locals: the stores into the
    // send could otherwise alias the members, putting a store and a reload in every sample's
    // chain of dependent operations. The gains that follow have no state, so they run over whole
    // arrays in vector registers, with the same values.
    const auto filter = [&](auto coefficientAt)
    {
        float lowL = sendLowL, lowR = sendLowR;
        for (int i = 0; i < numSamples; ++i)
        {
            const float a = coefficientAt(i);
            lowL += a * (sendL[i] - lowL);
            lowR += a * (sendR[i] - lowR);
            sendL[i] = lowL;
            sendR[i] = lowR;
        }
        sendLowL = lowL;
        sendLowR = lowR;
    };
    if (holdsOneValue(in.brightness, static_cast<size_t>(std::max(numSamples, 0))))
    {
        const float a = sendFilter.coefficientFor(sendCutoffHz(in.brightness[0]), sampleRate);
        filter([a](int) { return a; });
    }
    else
    {
        filter([&](int i) { return sendFilter.coefficientFor(sendCutoffHz(in.brightness[i]), sampleRate); });
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = sendGain(in.character[i], in.reverb[i]);
        sendL[i] = g * (sendL[i] + presenceInSend * presence.left[i]);
        sendR[i] = g * (sendR[i] + presenceInSend * presence.right[i]);
    }

    for (int i = 0; i < numSamples; ++i)
        out.left[i] = in.outputGain[i] * in.panLeft[i] * mix.left[i];
    if (out.right != nullptr)
        for (int i = 0; i < numSamples; ++i)
            out.right[i] = in.outputGain[i] * in.panRight[i] * mix.right[i];
}

void OutputStage::finish(int numSamples, float outputGain, float panLeft, float panRight, float* outLeft,
                         float* outRight) noexcept
{
    float* returnL = sendBuffer.getWritePointer(0);
    float* returnR = sendBuffer.getWritePointer(1);
    roomReverb.processStereo(returnL, returnR, numSamples);

    const float returnGainL = reverbReturn * outputGain * panLeft;
    const float returnGainR = reverbReturn * outputGain * panRight;

    int i = 0;
    if (outRight != nullptr)
    {
        // Four samples at a time while none of them reaches the clipper's knee, where it passes
        // them untouched; a group with a louder sample goes through the clipper one by one.
        const Float4 knee{ clipKnee, clipKnee, clipKnee, clipKnee };
        const auto magnitude = [](Float4 x) { return (Float4)((Int4)x & 0x7fffffff); };
        for (; i + 4 <= numSamples; i += 4)
        {
            const Float4 left = loadFloat4(outLeft + i) + returnGainL * loadFloat4(returnL + i);
            const Float4 right = loadFloat4(outRight + i) + returnGainR * loadFloat4(returnR + i);
            const Int4 loud = (magnitude(left) > knee) | (magnitude(right) > knee);
            if ((loud[0] | loud[1] | loud[2] | loud[3]) != 0)
            {
                for (size_t k = 0; k < 4; ++k)
                {
                    outLeft[size_t(i) + k] = softClip(left[k]);
                    outRight[size_t(i) + k] = softClip(right[k]);
                }
                continue;
            }
            storeFloat4(outLeft + i, left);
            storeFloat4(outRight + i, right);
        }
    }

    for (; i < numSamples; ++i)
    {
        const float directRight = outRight != nullptr ? outRight[i] : outLeft[i];
        outLeft[i] = softClip(outLeft[i] + returnGainL * returnL[i]);
        if (outRight != nullptr)
            outRight[i] = softClip(directRight + returnGainR * returnR[i]);
    }
}

} // namespace tesk
