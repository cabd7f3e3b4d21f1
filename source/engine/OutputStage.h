#pragma once

#include "engine/EngineParams.h"
#include "engine/OnePole.h"
#include "engine/RoomReverb.h"
#include "engine/StereoSpan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tesk
{

// The per-sample controls the output stage reads.
struct OutputControls
{
    const float* brightness;
    const float* character;
    const float* reverb;
    const float* outputGain;
    const float* panLeft;
    const float* panRight;
};

// Reverb settings that follow the "reverb" and "character" parameters and the preset voicing.
struct RoomSettings
{
    float roomSize = 0.0f;
    float damping = 0.0f;
    float width = 0.0f;
};

// Turns the microphone mix into the engine's output: a direct path with master gain and pan, and
// a pre-delayed, low-passed send into a room reverb whose return joins the direct path before a
// soft clipper.
class OutputStage
{
public:
    OutputStage();

    // Sizes the pre-delay lines and the send buffer (at least minimumSendFrames, more when the host
    // announces larger blocks) and gives the reverb the rate and its base settings.
    void prepare(double sampleRate, int maximumBlockSize);
    // Clears the pre-delay lines, the send filter and the reverb's tail.
    void reset() noexcept;

    void updateRoom(const EngineParams& params) noexcept;

    // True when every pre-delay entry and the send filter are within ±limit.
    bool isSendQuieterThan(float limit) const noexcept;
    // True when every delay line entry and filter state of the reverb is within ±limit.
    bool isReverbQuieterThan(float limit) const noexcept { return roomReverb.isQuieterThan(limit); }
    // The peak of the reverb's return over the last finish(), of numSamples samples.
    float returnPeak(int numSamples) const noexcept;
    // Moves the reverb's setting ramps on by numSamples samples, as a pass over a silent send into
    // a silent stage would; everything else of such a pass leaves the stage as it is.
    void skipSilence(int numSamples) noexcept { roomReverb.skipSilence(numSamples); }
    // The reverb's settings stand at their targets.
    void settleRamps() noexcept { roomReverb.settleRamps(); }

    // Frames the send buffer holds: the longest stretch one pass of the reverb covers.
    int sendCapacity() const noexcept { return sendBuffer.getNumSamples(); }
    void clearSend(int numSamples) noexcept;

    // Writes the send (from sendOffset in the send buffer) and the direct output for numSamples
    // samples of the mic mix and the presence band; out.right may be null.
    void processDirect(int numSamples, int sendOffset, StereoIn mix, StereoIn presence,
                       const OutputControls& controls, StereoOut out) noexcept;

    // Runs the reverb over the first numSamples of the send, adds its return with the given gain
    // and pan (the smoothers' values after the call's last sample) and soft-clips the result.
    void finish(int numSamples, float outputGain, float panLeft, float panRight, float* outLeft,
                float* outRight) noexcept;

    // The send as processDirect wrote it, until finish runs the reverb over it.
    const juce::AudioBuffer<float>& sendSignal() const noexcept { return sendBuffer; }
    int preDelayLength() const noexcept { return static_cast<int>(sendDelayL.size()); }
    const juce::Reverb::Parameters& reverbParameters() const noexcept { return roomReverb.getParameters(); }

    static RoomSettings roomSettingsFor(const EngineParams& params) noexcept;
    static float sendCutoffHz(float brightness) noexcept;
    static float sendGain(float character, float reverb) noexcept;
    static float softClip(float x) noexcept;
    static int preDelayLengthFor(double sampleRate) noexcept;

    static constexpr int minimumSendFrames = 4096;

private:
    double sampleRate = 48000.0;
    RoomReverb roomReverb;
    std::vector<float> sendDelayL, sendDelayR;
    int sendDelayPos = 0;
    float sendLowL = 0.0f, sendLowR = 0.0f;
    FollowingOnePole sendFilter;
    juce::AudioBuffer<float> sendBuffer;
};

} // namespace tesk
