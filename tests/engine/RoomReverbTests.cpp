// The room reverb computes JUCE's reverb filter by filter over whole stretches. Its output must
// be JUCE's own, bit for bit, however the calls are cut and whatever the settings do meanwhile.

#include "engine/RoomReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tesk
{
namespace
{

struct Scene
{
    const char* name;
    double sampleRate;
    std::vector<int> callSizes; // cycled through
    bool freezes;               // freeze mode switched on for a while
    bool resets;                // a reset part-way
};

// Bursts of noise with silences between them, so that tails ring on their own and the rings
// wrap many times.
std::vector<float> testSignal(size_t length, uint32_t seed)
{
    std::vector<float> signal(length);
    for (size_t i = 0; i < length; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const bool burst = (i / 3000) % 3 != 2;
        signal[i] = burst ? (float(seed >> 8) / float(1u << 24) - 0.5f) : 0.0f;
    }
    return signal;
}

juce::Reverb::Parameters settingsAt(int step, bool freezes)
{
    juce::Reverb::Parameters p;
    p.roomSize = 0.3f + 0.07f * float(step % 10);
    p.damping = 0.9f - 0.08f * float(step % 9);
    p.wetLevel = step % 4 == 0 ? 1.0f : 0.6f;
    p.dryLevel = step % 5 == 0 ? 0.0f : 0.25f;
    p.width = 0.35f + 0.06f * float(step % 11);
    p.freezeMode = freezes && step % 7 == 3 ? 1.0f : 0.0f;
    return p;
}

uint32_t bitsOf(float x)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

class RoomReverbMatchesJuce : public ::testing::TestWithParam<Scene>
{
};

TEST_P(RoomReverbMatchesJuce, SampleForSample)
{
    const auto& scene = GetParam();
    constexpr size_t length = 60000;
    const auto inputL = testSignal(length, 7);
    const auto inputR = testSignal(length, 11);

    juce::Reverb reference;
    RoomReverb room;
    reference.setSampleRate(scene.sampleRate);
    room.setSampleRate(scene.sampleRate);

    std::vector<float> expectedL = inputL, expectedR = inputR, actualL = inputL, actualR = inputR;
    size_t done = 0;
    int step = 0;
    while (done < length)
    {
        // New settings every few calls: some start a smoothing ramp part-way through another.
        if (step % 3 == 0)
        {
            reference.setParameters(settingsAt(step / 3, scene.freezes));
            room.setParameters(settingsAt(step / 3, scene.freezes));
        }
        if (scene.resets && step == 40)
        {
            reference.reset();
            room.reset();
        }
        const auto size = std::min(length - done,
                                   static_cast<size_t>(scene.callSizes[size_t(step) % scene.callSizes.size()]));
        reference.processStereo(expectedL.data() + done, expectedR.data() + done, static_cast<int>(size));
        room.processStereo(actualL.data() + done, actualR.data() + done, static_cast<int>(size));
        done += size;
        ++step;
    }

    double energy = 0.0;
    for (size_t i = 0; i < length; ++i)
    {
        energy += double(expectedL[i]) * expectedL[i];
        ASSERT_EQ(bitsOf(actualL[i]), bitsOf(expectedL[i])) << "left, sample " << i;
        ASSERT_EQ(bitsOf(actualR[i]), bitsOf(expectedR[i])) << "right, sample " << i;
    }
    EXPECT_GT(std::sqrt(energy / double(length)), 0.01); // the room really sounded
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, RoomReverbMatchesJuce,
    ::testing::Values(Scene{ "Blocks512At48k", 48000.0, { 512 }, false, false },
                      Scene{ "RaggedCallsAt44k1", 44100.0, { 1, 17, 255, 256, 257, 700, 5000 }, false, true },
                      Scene{ "FreezeAt96k", 96000.0, { 64, 333, 1024 }, true, false },
                      Scene{ "LongCallsAt22k05", 22050.0, { 4096, 3 }, true, true }),
    [](const ::testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

TEST(RoomReverb, KeepsItsSettings)
{
    RoomReverb room;
    auto p = settingsAt(4, false);
    room.setParameters(p);
    EXPECT_FLOAT_EQ(room.getParameters().roomSize, p.roomSize);
    EXPECT_FLOAT_EQ(room.getParameters().width, p.width);
}

} // namespace
} // namespace tesk
