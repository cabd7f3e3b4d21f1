#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace tesk
{
namespace
{

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// A host can put NaN into any parameter; the engine must keep sounding sensibly, not go silent for
// ever behind a NaN in its filters and reverb.
TEST(NonNumberParameters, EachFieldFallsBackAndTheOutputStaysFinite)
{
    const std::pair<const char*, float EngineParams::*> fields[]{
        {"expression", &EngineParams::expression}, {"dynamics", &EngineParams::dynamics},
        {"character", &EngineParams::character},   {"ribbon", &EngineParams::ribbon},
        {"close", &EngineParams::close},           {"ambience", &EngineParams::ambience},
        {"reverb", &EngineParams::reverb},         {"tightness", &EngineParams::tightness},
        {"hammers", &EngineParams::hammers},       {"pedal", &EngineParams::pedal},
        {"tune", &EngineParams::tune},             {"pan", &EngineParams::pan},
    };

    for (const auto& [name, field] : fields)
    {
        auto engine = test::makeEngine();
        EngineParams params;
        params.*field = notANumber;
        engine->noteOn(60, 0.8f);
        const auto out = test::render(*engine, 9600, params);
        bool finite = true;
        for (size_t i = 0; i < out.left.size(); ++i)
            finite = finite && std::isfinite(out.left[i]) && std::isfinite(out.right[i]);
        EXPECT_TRUE(finite) << name;
        EXPECT_GT(test::peak(out.left, 4800), 1.0e-3f) << name << " still sounds";
    }
}

TEST(NonNumberParameters, VolumeThatIsNotANumberIsSilence)
{
    auto engine = test::makeEngine();
    EngineParams params;
    params.volumeDb = notANumber;
    engine->noteOn(60, 0.8f);
    const auto out = test::render(*engine, 4800, params);
    EXPECT_EQ(test::peak(out.left), 0.0f);
    EXPECT_EQ(test::peak(out.right), 0.0f);
}

TEST(NonNumberParameters, VelocityThatIsNotANumberStartsNothing)
{
    auto engine = test::makeEngine();
    engine->noteOn(60, notANumber);
    EXPECT_EQ(test::countActive(*engine), 0);
}

} // namespace
} // namespace tesk
