// How many voices sound at once is the player's choice: up to 256, changed while notes sound
// without cutting any of them.
#include "EngineTestSupport.h"
#include "samples/SampleLibrary.h"
#include "support/ScopedTempFolder.h"
#include "support/StreamedSet.h"

#include <gtest/gtest.h>

namespace tesk
{
namespace
{

// Every key of the piano struck under the pedal, then the lowest twelve again: 100 notes, the
// twelve earlier strikes of a re-struck key still fading out.
void strikeHundredNotes(PianoEngine& engine)
{
    engine.setSustain(true, 1.0f);
    for (int note = 21; note <= 108; ++note)
        engine.noteOn(note, 0.7f);
    for (int note = 21; note < 33; ++note)
        engine.noteOn(note, 0.6f);
}

TEST(Polyphony, AsManyVoicesSoundAsThePlayerChose)
{
    const std::pair<int, int> cases[]{{defaultPolyphony, 64}, {96, 96}, {128, 100}, {mostVoices, 100}, {20, 64}, {1000, 100}};
    for (const auto& [chosen, sounding] : cases)
    {
        auto engine = test::makeEngine();
        engine->setPolyphony(chosen);
        strikeHundredNotes(*engine);
        EXPECT_EQ(engine->activeVoiceCount(), sounding) << "polyphony " << chosen;
    }
}

TEST(Polyphony, ChangingItWhileNotesSoundCutsNothing)
{
    for (const auto& [from, to] : {std::pair{128, 64}, std::pair{64, 256}, std::pair{256, 96}})
    {
        SCOPED_TRACE(testing::Message() << from << " to " << to << " voices");
        auto changed = test::makeEngine();
        auto kept = test::makeEngine();
        for (auto* engine : {changed.get(), kept.get()})
        {
            engine->setPolyphony(from);
            strikeHundredNotes(*engine);
            test::render(*engine, 4800);
        }
        const int sounding = kept->activeVoiceCount();

        changed->setPolyphony(to);
        EXPECT_EQ(changed->polyphony(), to);
        const auto heard = test::render(*changed, 24000);
        const auto expected = test::render(*kept, 24000);
        ASSERT_EQ(heard.left, expected.left) << "every sounding note plays on exactly as before";
        ASSERT_EQ(heard.right, expected.right);
        EXPECT_EQ(changed->activeVoiceCount(), kept->activeVoiceCount());
        EXPECT_EQ(kept->activeVoiceCount(), sounding) << "the notes ring under the pedal";

        // The next note takes a voice within the new count.
        changed->noteOn(60, 0.5f);
        const auto& voices = Inspect::voices(*changed);
        const auto newest = std::max_element(voices.begin(), voices.end(), [](const Voice& a, const Voice& b) {
            return a.serial < b.serial;
        });
        EXPECT_TRUE(newest->active);
        EXPECT_LT(newest - voices.begin(), to);
    }
}

// Voices added by raising the polyphony stream their sounds as the first 64 do.
TEST(Polyphony, AddedVoicesStreamTheirSounds)
{
    test::ScopedTempFolder folder;
    test::writeStreamedSet(folder.get(), {{48, 51, 54, 57, 60, 63, 66, 69, 72}, 2, 1.2});
    PianoEngine engine(test::nowhere());
    engine.useLibrary(loadSampleLibrary(folder.get()));
    engine.prepare(48000.0, 512);
    engine.setOffline(true);
    engine.setPolyphony(192);

    engine.setSustain(true, 1.0f);
    for (int round = 0; round < 6; ++round)
        for (int note = 46; note <= 74; ++note)
            engine.noteOn(note, 0.3f + 0.1f * float(round));
    const int sounding = engine.activeVoiceCount();
    EXPECT_GT(sounding, defaultPolyphony);

    const auto out = test::render(engine, 48000);
    EXPECT_EQ(engine.lateVoiceCount(), 0u);
    // Past the frames held in memory, the voices play what the readers fetched.
    const auto held = size_t(streaming::heldFrames);
    EXPECT_GT(test::rms(out.left, held + 2400, held + 9600), 1.0e-3);
    EXPECT_TRUE(std::isfinite(test::peak(out.left)));
}

} // namespace
} // namespace tesk
