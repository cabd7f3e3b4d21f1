// The grouped voice renderer against a voice's own sample-by-sample render(): the same sound in
// every state a voice can be in, within float rounding.

#include "EngineTestSupport.h"
#include "engine/VoiceGroup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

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
    auto hard = key.hardLayer();
    if (c.shortHardLayer)
    {
        hard = std::make_shared<SampleBuffer>(*hard);
        hard->numSamples = key.softLayer()->numSamples / 2;
    }

    constexpr int slot = 13; // a lane in the middle of the second group
    auto reference = voicesWith(c, slot, key.softLayer(), hard);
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

    EXPECT_LE(largestDifference(outL.data(), refL.data(), size_t(total)), 2.0e-6f);
    EXPECT_LE(largestDifference(outR.data(), refR.data(), size_t(total)), 2.0e-6f);
    EXPECT_GT(peak(refL), 0.001f);
}

const GroupCase everyState[]{
    GroupCase{"held", 60, 0.7f, 1.0, -1, -1, 0.0f, false},
    GroupCase{"softAndBentDown", 45, 0.1f, 0.83, -1, -1, 0.0f, false},
    GroupCase{"releasedToTheFloor", 72, 0.9f, 1.0, 3000, -1, 0.0f, false},
    GroupCase{"quickFade", 50, 0.5f, 1.1, -1, 2000, 0.0f, false},
    GroupCase{"runsOffTheEnd", 64, 0.8f, 1.3, -1, -1, 0.6f, false},
    GroupCase{"fourFramesASample", 40, 0.6f, 4.5, -1, -1, 0.0f, false},
    GroupCase{"startsLate", 67, 1.0f, 1.0, -1, -1, 0.2f, false},
    GroupCase{"hardLayerShorterThanSoft", 67, 1.0f, 1.0, -1, -1, 0.3f, true},
};

// A full group takes the paths a lone voice never does: lanes moving in step, four lanes to a
// vector. Each lane must still do exactly its own voice's arithmetic, so every voice ends each
// call in the very state it reaches when rendered alone.
TEST(GroupedVoices, EveryLaneOfAFullGroupMatchesItsVoiceAlone)
{
    const auto& sounds = TestSounds::shared();
    Voices together;
    std::vector<Voices> alone;
    for (size_t slot = 0; slot < std::size(everyState); ++slot)
    {
        const auto& c = everyState[slot];
        const auto& key = sounds.keys[static_cast<size_t>(c.note)];
        auto hard = key.hardLayer();
        if (c.shortHardLayer)
        {
            hard = std::make_shared<SampleBuffer>(*hard);
            hard->numSamples = key.softLayer()->numSamples / 2;
        }
        auto voices = voicesWith(c, static_cast<int>(slot), key.softLayer(), hard);
        together[slot] = voices[slot];
        alone.push_back(voices);
    }

    auto renderer = std::make_unique<VoiceGroupRenderer>();
    std::vector<float> lift(VoiceGroupRenderer::maximumSamples, 1.07f);
    constexpr auto block = static_cast<size_t>(VoiceGroupRenderer::maximumSamples);
    std::vector<float> sumL(block), sumR(block);
    std::vector<std::vector<float>> aloneL(alone.size(), std::vector<float>(block)), aloneR = aloneL;
    const int chunks[]{256, 1, 100, 255, 31};
    const auto bits = [](auto x)
    {
        std::array<unsigned char, sizeof x> b{};
        std::memcpy(b.data(), &x, sizeof x);
        return b;
    };
    for (int played = 0, step = 0; played < 30000; ++step)
    {
        const int n = chunks[step % 5];
        for (size_t slot = 0; slot < alone.size(); ++slot)
        {
            const auto& c = everyState[slot];
            for (auto* voice : {&together[slot], &alone[slot][slot]})
            {
                if (played >= c.releaseAfter && c.releaseAfter >= 0)
                    voice->release();
                if (played >= c.fadeAfter && c.fadeAfter >= 0 && !voice->isFading())
                    voice->fadeOut(0.003f);
            }
        }
        std::fill(sumL.begin(), sumL.end(), 0.0f);
        std::fill(sumR.begin(), sumR.end(), 0.0f);
        renderer->render(together, n, lift.data(), sumL.data(), sumR.data());
        for (size_t slot = 0; slot < alone.size(); ++slot)
        {
            std::fill(aloneL[slot].begin(), aloneL[slot].end(), 0.0f);
            std::fill(aloneR[slot].begin(), aloneR[slot].end(), 0.0f);
            renderer->render(alone[slot], n, lift.data(), aloneL[slot].data(), aloneR[slot].data());
            const Voice& a = together[slot];
            const Voice& b = alone[slot][slot];
            const auto where = std::string(everyState[slot].name) + " after sample " + std::to_string(played + n);
            ASSERT_EQ(a.active, b.active) << where;
            ASSERT_EQ(bits(a.position), bits(b.position)) << where;
            ASSERT_EQ(bits(a.attackLevel), bits(b.attackLevel)) << where;
            ASSERT_EQ(bits(a.releaseLevel), bits(b.releaseLevel)) << where;
            ASSERT_EQ(bits(a.decayLevel), bits(b.decayLevel)) << where;
            ASSERT_EQ(bits(a.fadeLevel), bits(b.fadeLevel)) << where;
            for (const auto& [x, y] : {std::pair{a.lowL1, b.lowL1}, std::pair{a.lowR1, b.lowR1},
                                       std::pair{a.lowL2, b.lowL2}, std::pair{a.lowR2, b.lowR2}})
                ASSERT_EQ(bits(x), bits(y)) << where;
        }
        // The group adds its lanes in pairs; so do these sums of the voices alone.
        for (size_t i = 0; i < size_t(n); ++i)
        {
            const auto pairs = [i](const std::vector<std::vector<float>>& lanes)
            {
                const auto at = [&lanes, i](size_t lane) { return lanes[lane][i]; };
                return ((at(0) + at(1)) + (at(2) + at(3))) + ((at(4) + at(5)) + (at(6) + at(7)));
            };
            ASSERT_EQ(sumL[i], pairs(aloneL)) << "left, sample " << played + int(i);
            ASSERT_EQ(sumR[i], pairs(aloneR)) << "right, sample " << played + int(i);
        }
        played += n;
    }
}

INSTANTIATE_TEST_SUITE_P(States, GroupedVoices, ::testing::ValuesIn(everyState),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tesk
