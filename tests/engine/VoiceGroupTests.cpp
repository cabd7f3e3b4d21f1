// The grouped voice renderer against a voice's own sample-by-sample render(): the same sound in
// every state a voice can be in, within float rounding.

#include "EngineTestSupport.h"
#include "engine/VoiceGroup.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{
using namespace test;

struct GroupCase
{
    const char* name;
    int note;
    float velocity;
    double rateFactor;   // multiplies the voice's rate (bends, and reads of several frames a sample)
    int releaseAfter;    // samples until the key is let go, -1 never
    int fadeAfter;       // samples until a quick fade starts, -1 never
    float startAt;       // fraction of the sound where the voice starts
    bool shortHardLayer; // the hard layer ends before the soft one
};

void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << c.name;
}

class GroupedVoices : public ::testing::TestWithParam<GroupCase>
{
};

// A voice set up as a note-on would, in slot `slot` of a fresh set of voices.
Voices voicesWith(const GroupCase& c, int slot, const std::shared_ptr<SampleBuffer>& soft,
                  const std::shared_ptr<SampleBuffer>& hard)
{
    Voices voices;
    KeySlot key{c.note, soft, hard};
    NoteOnContext context;
    context.dynamics = 0.5f;
    context.character = 0.4f;
    context.tightness = 0.3f;
    auto& voice = voices[static_cast<size_t>(slot)];
    setupVoice(voice, c.note, c.velocity, key, context);
    voice.active = true;
    voice.rate = voice.baseRate * c.rateFactor;
    voice.position += c.startAt * float(soft->numSamples);
    return voices;
}

TEST_P(GroupedVoices, SoundLikeTheirOwnRender)
{
    const auto& c = GetParam();
    const auto& sounds = TestSounds::shared();
    const auto& key = sounds.keys[static_cast<size_t>(c.note)];
    auto hard = key.hardLayer;
    if (c.shortHardLayer)
    {
        hard = std::make_shared<SampleBuffer>(*hard);
        hard->numSamples = key.softLayer->numSamples / 2;
    }

    constexpr int slot = 13; // a lane in the middle of the second group
    auto reference = voicesWith(c, slot, key.softLayer, hard);
    auto grouped = reference;
    auto renderer = std::make_unique<VoiceGroupRenderer>();

    constexpr int total = 30000;
    std::vector<float> lift(VoiceGroupRenderer::maximumSamples, 1.07f);
    std::vector<float> refL(total), refR(total), outL(total), outR(total);
    const int chunks[]{256, 1, 100, 255, 31};
    int played = 0;
    for (int step = 0; played < total; ++step)
    {
        const int n = std::min(chunks[step % 5], total - played);
        for (auto* voices : {&reference, &grouped})
        {
            auto& voice = (*voices)[slot];
            if (played >= c.releaseAfter && c.releaseAfter >= 0)
                voice.release();
            if (played >= c.fadeAfter && c.fadeAfter >= 0 && !voice.isFading())
                voice.fadeOut(0.003f);
        }
        if (reference[slot].active)
            reference[slot].render(n, lift.data(), refL.data() + played, refR.data() + played);
        renderer->render(grouped, n, lift.data(), outL.data() + played, outR.data() + played);
        ASSERT_EQ(grouped[slot].active, reference[slot].active) << "after sample " << played + n;
        played += n;
    }

    float worst = 0.0f;
    for (int i = 0; i < total; ++i)
    {
        worst = std::max(worst, std::abs(outL[size_t(i)] - refL[size_t(i)]));
        worst = std::max(worst, std::abs(outR[size_t(i)] - refR[size_t(i)]));
    }
    EXPECT_LE(worst, 2.0e-6f);
    EXPECT_GT(peak(refL), 0.001f);
}

INSTANTIATE_TEST_SUITE_P(
    States, GroupedVoices,
    ::testing::Values(GroupCase{"held", 60, 0.7f, 1.0, -1, -1, 0.0f, false},
                      GroupCase{"softAndBentDown", 45, 0.1f, 0.83, -1, -1, 0.0f, false},
                      GroupCase{"releasedToTheFloor", 72, 0.9f, 1.0, 3000, -1, 0.0f, false},
                      GroupCase{"quickFade", 50, 0.5f, 1.1, -1, 2000, 0.0f, false},
                      GroupCase{"runsOffTheEnd", 64, 0.8f, 1.3, -1, -1, 0.6f, false},
                      GroupCase{"fourFramesASample", 40, 0.6f, 4.5, -1, -1, 0.0f, false},
                      GroupCase{"startsLate", 67, 1.0f, 1.0, -1, -1, 0.2f, false},
                      GroupCase{"hardLayerShorterThanSoft", 67, 1.0f, 1.0, -1, -1, 0.3f, true}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tesk
